#!/usr/bin/env bash
# A 20 Hz receiver after a data error, with the sound on: every record now asks for three
# tones (the record's beep and the warning's two, some 165 ms of sound against 50 ms between
# fixes), which are queued and never waited for, so every fix is recorded as it comes.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_continuity.sh"

RECEIVER_RATE=20
write_continuity_cfg 0 Y Y
write_dev
make_log "$WORK/before.nmea" 0 400
make_log "$WORK/after.nmea" 1000 1000
start_replay "$WORK/before.nmea"
start_terminal
run_fixlog
answer_questions 1 fast N ""
wait_for_lines FAST.000 20
unplug
wait_for "Attempting data recovery" 10
start_replay "$WORK/after.nmea"
wait_for " \*\*\* Warning: Data Error \*\*\*" 20
files=("$WORK"/FAST.[0-9][0-9][0-9]) # data files, not their quality files
resumed=${files[-1]##*/}
# 400 fixes take 20 s at 20 Hz; had each record waited out its tones they would take 66 s.
# The deadline lies between, far from both.
wait_for_lines "$resumed" 400 40
send_keys C-z
status=$(wait_for_exit 10)
[ "$status" = 0 ] || fail "exit status $status"
after=$(records "$resumed")
expect_steady "$resumed" "$after"
