#!/usr/bin/env bash
# No survey is ever emptied and no link is followed: a link planted as SURVEY.000 is kept as
# SURVEY.000.~1~ (still the link) and the file it names is left alone; the new SURVEY.000 is a
# file of its own, and row 17 says what was kept.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_continuity.sh"

write_continuity_cfg 0 Y
write_dev
printf 'someone else\x27s file\n' >"$WORK/precious"
ln -s "$WORK/precious" "$WORK/SURVEY.000"
make_log "$WORK/fixes.nmea" 0 600
start_replay "$WORK/fixes.nmea"
start_terminal
run_fixlog
answer_questions 1 survey N "Run K"
wait_for "SURVEY.000 existed: kept as SURVEY.000.~1~" 10
[ "$(screen_row 17)" = "SURVEY.000 existed: kept as SURVEY.000.~1~" ] ||
  fail "row 17 is [$(screen_row 17)]"
wait_for_lines SURVEY.000 3
send_keys C-z
status=$(wait_for_exit 10)
[ "$status" = 0 ] || fail "exit status $status"
file_is precious "someone else's file\n" || fail "the link's target was written: $(cat "$WORK/precious")"
[ "$(readlink "$WORK/SURVEY.000.~1~")" = "$WORK/precious" ] || fail "the link was not kept as SURVEY.000.~1~"
[ -L "$WORK/SURVEY.000" ] && fail "SURVEY.000 is still a link"
recs=$(records SURVEY.000 1)
expect_steady SURVEY.000 "$recs"
grep -q "backup SURVEY.000 existed: kept as SURVEY.000.~1~" "$WORK/FIXLOG.LOG" || fail "the backup is not in the log"
echo "ok"
