#!/usr/bin/env bash
# The receiver's cable is pulled while recording and plugged in again: the program moves on
# to the next numbered file at once, then retries with growing waits while the device is
# gone (each attempt's file, never written, removed again, and its number left to the next
# attempt), and records again in SURVEY.001 once it is back, with the data-error warning.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_continuity.sh"

write_continuity_cfg 0 Y
write_dev
make_log "$WORK/before.nmea" 0 600
make_log "$WORK/after.nmea" 1000 600
start_replay "$WORK/before.nmea"
start_terminal
record_terminal
run_fixlog
answer_questions 1 survey N "Run A"
wait_for_lines SURVEY.000 6
unplug
unplugged=$SECONDS

# The first recovery is immediate; each further one waits 1 s, 2 s, 4 s ... first.
wait_for "Attempting data recovery in 4 s\.\.\." 15
(($(terminal_count "A device timeout or similar error has occurred\.") >= 3)) ||
  fail "the notice was not shown once per recovery"
# The screen shows only what is drawn last, so the earlier recovery lines are looked for in
# what was written to the terminal (drawn as changes: unchanged blanks may be left out). The
# first recovery's line is not: the status screen covers it at once, so it may never be
# drawn at all.
for line in "Attempting data recovery in 1 s\.\.\." "Attempting data recovery in 2 s\.\.\."; do
  (($(terminal_count "$line") == 1)) || fail "recovery line /$line/ not shown once"
done
((SECONDS - unplugged >= 3)) || fail "the retries came without waiting 1 s and 2 s"
[ "$(screen_cells 15 40 3)" = " 1 " ] || fail "file number 1 not at row 15, column 40"
# A key typed during the wait asks for an attempt at once (which fails: the receiver is
# still gone); it is not typed into the tag field.
send_text "Q"
wait_for_file FIXLOG.LOG "wait a key: trying at once"

start_replay "$WORK/after.nmea"
replugged=$SECONDS
wait_for " \*\*\* Warning: Data Error \*\*\*" 20
back_after=$((SECONDS - replugged))
# The wait watched for the device and ended when it came back, not when its 4 s were up.
grep -q "wait the device is back: trying at once" "$WORK/FIXLOG.LOG" ||
  fail "the wait did not end on the device's return: $(cat "$WORK/FIXLOG.LOG")"
grep -Eq "back recording again in SURVEY.001 after an outage of [0-9]+ s" "$WORK/FIXLOG.LOG" ||
  fail "the log does not say recording is back"
output_matches "no such device \(unplugged\?\)" ||
  fail "row 17 never gave the cause of the outage"
files=("$WORK"/SURVEY.[0-9][0-9][0-9])  # data files, not their quality files
resumed=${files[-1]##*/}
[ "$resumed" = SURVEY.001 ] || fail "recording resumed in $resumed, not SURVEY.001"
wait_for_lines "$resumed" 4
[ "$(screen_cells 2 27 10)" = SURVEY.001 ] || fail "row 2 does not name SURVEY.001"
[ "$(screen_cells 16 40 28)" = " *** Warning: Data Error ***" ] ||
  fail "data-error warning not at row 16, column 40"
# Blinking yellow (colour 30) on red (12), as tmux shows it.
sgr=$'(\e\\[[0-9;]*m)*'
grep -Eq $'\e\\[5m'"$sgr"$'\e\\[93m'"$sgr"$'\e\\[41m \\*\\*\\* Warning' <<<"$(screen_with_colours)" ||
  fail "data-error warning not blinking yellow on red"
send_keys C-z
status=$(wait_for_exit 10)
[ "$status" = 0 ] || fail "exit status $status"

# Every record completed before the cable was pulled is intact: the header, the first line
# (two positions: the program's first time record writes no time), then one record per fix.
[ "$(head -1 "$WORK/SURVEY.000" | od -An -c | tr -s ' ')" = " R u n A \r \n" ] ||
  fail "header line of SURVEY.000 damaged"
before=$(records SURVEY.000 1)
expect_first SURVEY.000 "$before" 1
expect_steady SURVEY.000 "$before"
(($(grep -vc partial <<<"$before") >= 5)) || fail "too few records before the unplug"
# The attempts while the receiver was gone each made SURVEY.001 and wrote nothing: the one
# that worked took the number again, and no number after it was used.
[ -e "$WORK/SURVEY.002" ] && fail "a failed attempt used up SURVEY.001"
(($(grep -c "next file SURVEY.001 (the failed attempt left none)" "$WORK/FIXLOG.LOG") >= 4)) ||
  fail "the log does not keep every attempt"
# The new file has no header; its records come from the receiver plugged in again.
after=$(records "$resumed")
grep -Eq '^P1[0-9]{3} T1[0-9]{3}$' <<<"$(head -1 <<<"$after")" ||
  fail "first line of $resumed is [$(head -1 <<<"$after")]"
expect_steady "$resumed" "$after"
screen_row 19 | grep -q Q && fail "the key typed during the wait reached the tag field"
echo "ok (recording again ${back_after} s after the receiver came back)"
