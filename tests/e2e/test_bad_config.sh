#!/usr/bin/env bash
# Start-up without a usable FIXLOG.CFG: the bad-configuration report, exit status 0.
source "$(dirname "$0")/lib.sh"

write_dev
start_terminal
run_fixlog
status=$(wait_for_exit 5)
[ "$status" = 0 ] || fail "exit status $status after the report"
screen=$(screen_text)
# The report follows the shell's command line directly: no banner.
grep -q "Trackwright" <<<"$screen" && fail "banner shown without a configuration file"
grep -q "^FIXLOG.EXE     Version 3.5$" <<<"$screen" || fail "report title missing"
grep -q "^Bad or missing configuration file. Check to see you have the file FIXLOG.CFG$" \
  <<<"$screen" || fail "report line missing"
grep -q "^program.$" <<<"$screen" || fail "report end missing"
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
[ "$status" = 0 ] || fail "exit status $status"
((elapsed >= 2)) || fail "no three-second pause (${elapsed}s)"
coloured=$(screen_with_colours)
# tmux shows PC colour 15 as SGR 97, 14 as 93, 11 as 96 and 10 as 92.
grep -Eq $'\e\\[97m(\e\\[40m)?FIXLOG.EXE    Version 3.5    January 24/96' <<<"$coloured" ||
  fail "banner line 5 not in colour 15"
grep -q $'\e\[93mTrackwright' <<<"$coloured" || fail "banner line 6 not in colour 14"
grep -q $'\e\[96mField position logger' <<<"$coloured" || fail "banner line 7 not in colour 11"
grep -q $'\e\[92mFIXLOG.EXE     Version 3.5' <<<"$coloured" || fail "report not in colour 10"

# Minutes between data files outside 0 to 60: the report after the banner, and the stderr
# line names the item and its value.
send_keys "clear" Enter
rm -f "$WORK/status"
write_standard_cfg "" 90
run_fixlog
status=$(wait_for_exit 10)
[ "$status" = 0 ] || fail "exit status $status for 90 rotation minutes"
screen=$(screen_text)
grep -q "^Bad or missing configuration file" <<<"$screen" || fail "no report for 90 minutes"
# The line wraps, and the screen keeps no blank at the end of a row: compared without blanks.
tr -d '\n ' <<<"$screen" |
  grep -qF 'fixlog:FIXLOG.CFGitem13,theminutesbetweendatafiles,is"90":itmustbe0(never)to60' ||
  fail "no stderr line naming item 13: $screen"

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
