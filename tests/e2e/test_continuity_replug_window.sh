#!/usr/bin/env bash
# The receiver plugged in again in the moment between a failed open and the start of the
# wait that follows it (here widened: every fdatasync is held back 200 ms, so the two log
# lines between them take 400 ms): the wait looks at once and the attempt comes at once,
# not after the back-off it had grown to.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_continuity.sh"

write_continuity_cfg 0 Y
write_dev "$WORK/gps"
make_log "$WORK/before.nmea" 0 600
make_log "$WORK/after.nmea" 1000 600
start_replay "$WORK/before.nmea"
start_terminal
run_traced "-f -qq -o /dev/null -e trace=fdatasync -e inject=fdatasync:delay_enter=200000"
answer_questions 1 survey N ""
wait_for_lines SURVEY.000 3 20
unplug
# The receiver is back at once, but at a name the program does not open yet.
start_sim --path "$WORK/elsewhere" --baud 0 --rate "$RECEIVER_RATE" --replay "$WORK/after.nmea"
wait_for "Attempting data recovery in 4 s" 30

# The next attempt fails too; the moment its failure is logged the device appears.
failures() { grep -c "device-error" "$WORK/FIXLOG.LOG"; }
before=$(failures)
one_more_failure() { (($(failures) > before)); }
wait_until 15 "no further attempt" one_more_failure
ln -s "$(readlink "$WORK/elsewhere")" "$WORK/gps"
replugged=$(date +%s%N)
in_window=yes
grep -q "wait 8 s before the next attempt" "$WORK/FIXLOG.LOG" && in_window="no (the wait had begun)"
wait_until 10 "recording never resumed" complete_lines SURVEY.001 1
resumed_ms=$((($(date +%s%N) - replugged) / 1000000))
grep -q "wait the device is back: trying at once" "$WORK/FIXLOG.LOG" ||
  fail "the wait did not end on the device's return"
((resumed_ms < 8000)) || fail "recording resumed $resumed_ms ms after the device came back"
send_keys C-z
status=$(wait_for_exit 15)
[ "$status" = 0 ] || fail "exit status $status"
records SURVEY.001 >/dev/null
echo "ok (in the window: $in_window; recording again $resumed_ms ms after the device came back)"
