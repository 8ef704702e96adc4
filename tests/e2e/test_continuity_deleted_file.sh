#!/usr/bin/env bash
# A data file deleted while recording is a device error at the next line end: recording goes
# on in the next numbered file, and the event log says why. A data file renamed goes on.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_continuity.sh"

write_continuity_cfg 0 Y
write_dev
make_log "$WORK/fixes.nmea" 0 600
start_replay "$WORK/fixes.nmea"
start_terminal
run_fixlog
answer_questions 1 survey N "Run F"
wait_for_lines SURVEY.000 3
mv "$WORK/SURVEY.000" "$WORK/renamed"
wait_for_lines renamed 6
rm "$WORK/renamed"
wait_for_lines SURVEY.001 3
send_keys C-z
status=$(wait_for_exit 10)
[ "$status" = 0 ] || fail "exit status $status"
grep -q 'device-error .*SURVEY.000: deleted while it was being written; next file SURVEY.001' \
  "$WORK/FIXLOG.LOG" || fail "the log does not say the file was deleted: $(cat "$WORK/FIXLOG.LOG")"
[ -e "$WORK/SURVEY.002" ] && fail "more than one recovery"
recs=$(records SURVEY.001)
expect_steady SURVEY.001 "$recs"
echo "ok"
