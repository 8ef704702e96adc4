#!/usr/bin/env bash
# A data file on a full disk: writing the header line fails with "Disk full", recovery
# moves on to the next file at once and recording goes on there with the first set-up's
# answers (an interval of 2 s: one record every two fixes) and a working tag field.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_continuity.sh"

write_continuity_cfg 0 Y
write_dev
make_log "$WORK/fixes.nmea" 0 600
ln -s /dev/full "$WORK/SURVEY.000"
start_replay "$WORK/fixes.nmea"
start_terminal
record_terminal
run_fixlog
answer_questions 2 survey N "Run C"

wait_for " \*\*\* Warning: Data Error \*\*\*" 15
[ "$(screen_cells 2 27 10)" = SURVEY.001 ] || fail "row 2 does not name SURVEY.001"
(($(terminal_count "A device timeout or similar error has occurred\.") == 1)) ||
  fail "the notice was not shown once"
wait_for_lines SURVEY.001 2
send_text "BUOY 7"
send_keys Enter
wait_for_file SURVEY.001 "BUOY 7"
wait_for_lines SURVEY.001 5
send_keys C-z
status=$(wait_for_exit 10)
[ "$status" = 0 ] || fail "exit status $status"

{ [ -L "$WORK/SURVEY.000" ] && [ "$(readlink "$WORK/SURVEY.000")" = /dev/full ]; } ||
  fail "SURVEY.000 is no longer the link to /dev/full"
[ -e "$WORK/SURVEY.002" ] && fail "a second recovery followed"
# No header line in the file after a recovery; the program's first time record writes no
# time, so the first line holds the position before it and the next sampled one, two fixes
# on; then a record every two fixes, one of them tagged.
recs=$(records SURVEY.001)
expect_first SURVEY.001 "$recs" 2
expect_steady SURVEY.001 "$recs" 2
(($(grep -c ':BUOY 7$' <<<"$recs") == 1)) || fail "not one record tagged BUOY 7"
echo "ok"
