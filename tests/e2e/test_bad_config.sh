#!/usr/bin/env bash
# Start-up without a usable FIXLOG.CFG: the bad-configuration report, exit status 2;
# a missing file adds how to make one and leaves no event log; each setting the program
# could only fail with later is refused before the questions, named on stderr.
source "$(dirname "$0")/lib.sh"

write_dev
start_terminal
run_fixlog
status=$(wait_for_exit 5)
[ "$status" = 2 ] || fail "exit status $status after the report"
screen=$(screen_text)
# The report follows the shell's command line directly: no banner.
grep -q "Trackwright" <<<"$screen" && fail "banner shown without a configuration file"
grep -q "^FIXLOG.EXE     Version 3.5$" <<<"$screen" || fail "report title missing"
grep -q "^Bad or missing configuration file. Check to see you have the file FIXLOG.CFG$" \
  <<<"$screen" || fail "report line missing"
grep -q "^program.$" <<<"$screen" || fail "report end missing"
grep -qxF "Run fixlog --init here to write a first FIXLOG.CFG and FIXLOG.DEV." <<<"$screen" ||
  fail "the report does not say how to make the file"
grep -qxF "fixlog: FIXLOG.CFG is not in the working directory" <<<"$screen" ||
  fail "no stderr line for the missing file"
[ -e "$WORK/FIXLOG.LOG" ] && fail "an event log was left without a configuration"
row=$(screen_text | grep -n "fixlog; echo" | head -1 | cut -d: -f1)
report=$(screen_text | grep -n "^FIXLOG.EXE     Version 3.5$" | cut -d: -f1)
[ "$report" -eq $((row + 2)) ] || fail "report not right below the command line ($row, $report)"

# Only four items: banner, the three-second pause, then the report in colour 10.
send_keys "clear" Enter
rm -f "$WORK/status"
write_cfg "FIXLOG 3.5" "reserved" "" "reserved"
start=$SECONDS
run_fixlog
wait_for "Trackwright" 5
status=$(wait_for_exit 10)
elapsed=$((SECONDS - start))
[ "$status" = 2 ] || fail "exit status $status"
((elapsed >= 2)) || fail "no three-second pause (${elapsed}s)"
coloured=$(screen_with_colours)
# tmux shows PC colour 15 as SGR 97, 14 as 93, 11 as 96 and 10 as 92.
grep -Eq $'\e\\[97m(\e\\[40m)?FIXLOG.EXE    Version 3.5    January 24/96' <<<"$coloured" ||
  fail "banner line 5 not in colour 15"
grep -q $'\e\[93mTrackwright' <<<"$coloured" || fail "banner line 6 not in colour 14"
grep -q $'\e\[96mField position logger' <<<"$coloured" || fail "banner line 7 not in colour 11"
grep -q $'\e\[92mFIXLOG.EXE     Version 3.5' <<<"$coloured" || fail "report not in colour 10"

# Settings checked before the questions: the report after the banner, status 2, and the
# stderr line names the item, the value and what is allowed. Each case: the line of
# FIXLOG.CFG, its value, the stderr line (compared without blanks: it wraps).
speeds="75, 110, 150, 300, 600, 1200, 1800, 2400, 4800, 9600, 19200, 38400, 57600, 115200 or 230400"
cases=(
  "9|9601|FIXLOG.CFG item 9, the speed, is \"9601\": it must be $speeds bits per second"
  "5|COM3|FIXLOG.CFG item 5, the serial port, is \"COM3\": it must be COM1 or COM2"
  "7|\",XX\"|FIXLOG.CFG item 7, the extra serial options, is \",XX\": the open text \"COM1: 4800,N,8,1,ASC,XX\" cannot be used (FIXLOG.TXT lists the options)"
  "13|-5|FIXLOG.CFG item 13, the minutes between data files, is \"-5\": it must be 0 (never) to 10080 (a week)"
  "21|30|FIXLOG.CFG item 21, the hours added to UTC, is \"30\": it must be -24 to 24 hours in whole minutes (-8, 5.5 for 5:30, 5.75 for 5:45)"
)
for case in "${cases[@]}"; do
  IFS='|' read -r line value message <<<"$case"
  send_keys "clear" Enter
  rm -f "$WORK/status"
  write_standard_cfg
  sed -i "${line}s/.*/$(sed 's/[\/&]/\\&/g' <<<"$value")\r/" "$WORK/FIXLOG.CFG"
  run_fixlog
  status=$(wait_for_exit 10)
  [ "$status" = 2 ] || fail "exit status $status for line $line $value"
  screen=$(screen_text)
  grep -q "^Bad or missing configuration file" <<<"$screen" || fail "no report for line $line"
  grep -q "^Enter sampling" <<<"$screen" && fail "line $line $value: a question was asked"
  tr -d '\n ' <<<"$screen" | grep -qF "fixlog:$(tr -d ' ' <<<"$message")" ||
    fail "no stderr line for line $line $value: $screen"
done

# A wrong FIXLOG.DEV: its own message with the line, status 2, nothing else shown.
send_keys "clear" Enter
rm -f "$WORK/status"
printf 'COM1 = /tmp/nowhere\nCOM3 = /dev/ttyS2\n' >"$WORK/FIXLOG.DEV"
run_fixlog
status=$(wait_for_exit 5)
[ "$status" = 2 ] || fail "exit status $status for a bad FIXLOG.DEV"
screen=$(screen_text)
grep -q 'FIXLOG.DEV line 2: unknown key "COM3"' <<<"$screen" || fail "no device file message"
grep -q "Trackwright\|Bad or missing" <<<"$screen" && fail "more than the device file message shown"
echo "ok"
