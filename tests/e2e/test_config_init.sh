#!/usr/bin/env bash
# A first day: `fixlog --init` in an empty directory writes FIXLOG.CFG and FIXLOG.DEV and
# says what to edit; with COM1 pointed at the receiver, fixlog records from it at once.
# A second --init writes over nothing.
source "$(dirname "$0")/lib.sh"

start_terminal
send_keys "$FIXLOG_BIN --init; echo \$? > status" Enter
status=$(wait_for_exit 10)
[ "$status" = 0 ] || fail "--init ended with $status"
screen=$(screen_text)
grep -q "^Wrote FIXLOG.CFG and FIXLOG.DEV" <<<"$screen" || fail "--init said: $screen"
grep -q "FIXLOG.DEV  COM1 = " <<<"$screen" || fail "--init does not say to check COM1: $screen"
grep -q "FIXLOG.CFG  line 9: 4800" <<<"$screen" || fail "--init does not name the speed: $screen"
# Every line of FIXLOG.CFG ends in CR LF; item 21 is this machine's zone.
(($(grep -c $'\r$' "$WORK/FIXLOG.CFG") == 22)) || fail "FIXLOG.CFG is not 22 CR LF lines"
offset=$(sed -n 21p "$WORK/FIXLOG.CFG" | tr -d '\r')
grep -Eq '^-?[0-9]+(\.[0-9]+)?$' <<<"$offset" || fail "item 21 is [$offset]"
cp "$WORK/FIXLOG.CFG" "$WORK/cfg.first"
cp "$WORK/FIXLOG.DEV" "$WORK/dev.first"

# Run twice: nothing is written over.
send_keys "clear" Enter
rm -f "$WORK/status"
send_keys "$FIXLOG_BIN --init; echo \$? > status" Enter
status=$(wait_for_exit 10)
[ "$status" = 2 ] || fail "a second --init ended with $status"
screen_text | grep -q "FIXLOG.CFG and FIXLOG.DEV are here already: nothing written" ||
  fail "a second --init said: $(screen_text)"
if ! cmp -s "$WORK/cfg.first" "$WORK/FIXLOG.CFG" || ! cmp -s "$WORK/dev.first" "$WORK/FIXLOG.DEV"; then
  fail "a second --init changed the files"
fi

# The one edit the output asks for (and quiet tones for the test): records come.
sed -i "s|^COM1 = .*|COM1 = $WORK/gps|; s|^SOUND = .*|SOUND = off|" "$WORK/FIXLOG.DEV"
start_feeder
send_keys "clear" Enter
start_recording 1 first y ""
feed_first_fixes 1200
time='[0-9]{6}'
[[ $offset =~ ^-?[0-9]+$ ]] && time="($(local_digits 120003 "$offset")|$(local_digits 120004 "$offset")|$(local_digits 120005 "$offset"))"
wait_for_file FIRST.000 "^48\\.39195 -123\\.46440 $time"$'\r$'
stop_recording
echo "ok"
