#!/usr/bin/env bash
# Ctrl+\ is a break at every moment: while a question or the pause waits for a
# key, while the program waits for the receiver, and in a recovery wait. Each
# time "*Break*" shows, the exit prompt takes one key, the exit status is 0,
# the terminal's modes are as before and the completed records are on disk.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_continuity.sh"

make_log "$WORK/fixes.nmea" 0 600
start_terminal

# Types Ctrl+\ and answers the exit prompt.
break_and_check() {
  local moment=$1 status
  send_keys "C-\\"
  wait_for '\*Break\*' 5
  wait_for 'Hit any key to return to system' 5
  exited && fail "$moment: ended before the exit prompt was answered"
  send_keys x
  status=$(wait_for_exit 5)
  [ "$status" = 0 ] || fail "$moment: exit status $status"
  expect_modes_restored "$moment"
}

write_continuity_cfg 0 N
write_dev "$WORK/gps"

# A question: the keyboard's own wait.
run_between_stty
wait_for "Enter sampling frequency" 10
break_and_check "question"

# Recording, then the pause (a timed wait for a key).
start_replay "$WORK/fixes.nmea"
for moment in recording pause; do
  run_between_stty
  name=${moment:0:5}
  answer_questions 1 "$name" N ""
  name=$(tr '[:lower:]' '[:upper:]' <<<"$name").000
  wait_for_lines "$name" 2
  if [ "$moment" = pause ]; then
    send_keys C-p
    wait_for "\*\*\*\*\* Paused \*\*\*\*\*" 5
  fi
  break_and_check "$moment"
  complete_lines "$name" 2 || fail "$moment: records lost"
done
unplug

start_in_recovery_wait
break_and_check "recovery wait"
echo "ok"
