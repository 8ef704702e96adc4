#!/usr/bin/env bash
# Ctrl+\ is a break at every moment: while a question or the pause waits for a
# key, while the program waits for the receiver, and in a recovery wait. Each
# time "*Break*" shows, the exit prompt takes one key, the exit status is 130,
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
  if [ "$moment" != question ]; then
    # Below the status screen (rows 1 to 23 at most), not over its rows 2 and 3.
    shown=$(screen_text)
    at=$(grep -nx '\*Break\*' <<<"$shown" | cut -d: -f1)
    ((${at:-0} >= 23)) || fail "$moment: *Break* on row ${at:-none}"
    [ "$(screen_row $((at + 1)))" = "Hit any key to return to system" ] ||
      fail "$moment: row $((at + 1)) is [$(screen_row $((at + 1)))]"
    row_matches 2 "^Enter file to store data: " || fail "$moment: row 2 is [$(screen_row 2)]"
    row_matches 3 "^Output in decimal degrees" || fail "$moment: row 3 is [$(screen_row 3)]"
  fi
  send_keys x
  status=$(wait_for_exit 5)
  [ "$status" = 130 ] || fail "$moment: exit status $status"
  expect_modes_restored "$moment"
  # The shell goes on under the prompt, never inside the status screen.
  if [ "$moment" != question ]; then
    prompt_below() { screen_text | grep -v '^$' | tail -n 2 | head -n 1 | grep -qx "Hit any key to return to system"; }
    wait_until 5 "$moment: the shell did not go on below the exit prompt" prompt_below
    screen_text | grep -q "^Output in decimal degrees" || fail "$moment: the status screen is gone"
  fi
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
