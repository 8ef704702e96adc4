#!/usr/bin/env bash
# FIXLOG.DEV as a user writes it: the README's own example block, pasted as it stands,
# is accepted; and a device line with a comment after the path opens that path.
source "$(dirname "$0")/lib.sh"

readme=$(dirname "$0")/../../README.md
# The block that follows the marker line, between its two fences.
awk '/^<!-- FIXLOG.DEV example/ { marked = 1; next }
     marked && /^```/ { if (inside) exit; inside = 1; next }
     inside { print }' "$readme" >"$WORK/FIXLOG.DEV"
grep -q '^COM1 = .*#' "$WORK/FIXLOG.DEV" || fail "no FIXLOG.DEV block with comments in the README"
keys=$(grep -c '^[A-Z0-9]* = ' "$WORK/FIXLOG.DEV")
((keys >= 12)) || fail "the README's FIXLOG.DEV block lists only $keys keys"

write_standard_cfg
start_terminal
run_fixlog
# Accepted: no FIXLOG.DEV message, the banner and then the first question.
wait_for '^Enter sampling frequency:' 15
grep -q 'FIXLOG.DEV' <<<"$(screen_text)" && fail "the README's block was refused"
send_keys C-c
wait_for 'Hit any key to return to system' 5
send_keys x
wait_for_exit 10 >/dev/null

# A comment after the path: the path alone is the device, and records come from it.
printf 'COM1 = %s   # the simulated receiver\nSOUND = off # quiet\n# CLOCK = system\n' \
  "$WORK/gps" >"$WORK/FIXLOG.DEV"
start_feeder
send_keys "clear" Enter
start_recording 1 survey y ""
feed_first_fixes 1845
wait_for_file SURVEY.000 '^48\.39195 -123\.46440 1045(03|04|05)'$'\r''$'
grep -q 'COM1 = '"$WORK/gps"'[,;]' "$WORK/FIXLOG.LOG" || fail "the log names no COM1 = $WORK/gps"
stop_recording
echo "ok"
