#!/usr/bin/env bash
# SIGTERM ends the program quietly at every moment: during the banner's pause, a
# question, recording, a pause (there SIGHUP) and a recovery wait. Each time the exit
# status is 0, the terminal's modes are as before, the cursor is visible, and every
# completed record is in the data file.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_continuity.sh"

make_log "$WORK/fixes.nmea" 0 600
start_terminal

# Sends SIGTERM (or the signal given) to the fixlog in the pane and checks how it ended.
terminate_and_check() {
  local moment=$1 signal=${2:-TERM} pid status
  pid=$(fixlog_pid) || fail "$moment: fixlog not running"
  kill -"$signal" "$pid"
  status=$(wait_for_exit 5)
  [ "$status" = 0 ] || fail "$moment: exit status $status"
  expect_modes_restored "$moment"
  [ "$(tmux -L "$SOCK" display-message -p -t e2e '#{cursor_flag}')" = 1 ] ||
    fail "$moment: cursor hidden"
  screen_text | grep -q '\*Break\*' && fail "$moment: a stop shows *Break*"
  return 0
}

# The banner's three-second pause.
write_continuity_cfg 0 N
write_dev "$WORK/gps"
run_between_stty
wait_for "Trackwright" 5
terminate_and_check "banner"

# A question.
run_between_stty
wait_for "Enter sampling frequency" 10
send_text "12"
terminate_and_check "question"

# Recording, then a pause.
start_replay "$WORK/fixes.nmea"
for moment in recording pause; do
  run_between_stty
  answer_questions 1 stop N ""
  wait_for_lines STOP.000 2
  if [ "$moment" = pause ]; then
    send_keys C-p
    wait_for "\*\*\*\*\* Paused \*\*\*\*\*" 5
  fi
  # SIGHUP (a closed terminal or ssh link) ends it the same way.
  terminate_and_check "$moment" "$([ "$moment" = pause ] && echo HUP || echo TERM)"
  # Every record completed before the signal is in the data file, whole and in order.
  recs=$(records STOP.000)
  expect_first STOP.000 "$recs" 1
  expect_steady STOP.000 "$recs"
  (($(grep -vc '^partial:' <<<"$recs") >= 2)) || fail "$moment: completed records missing"
done
# The second run kept the first one's file, not emptied it.
[ -s "$WORK/STOP.000.~1~" ] || fail "the first run's STOP.000 was not kept"
unplug

start_in_recovery_wait
terminate_and_check "recovery wait"
echo "ok"
