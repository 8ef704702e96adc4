#!/usr/bin/env bash
# Each way fixlog ends, and the exit status that says which it was: 0 only for an end
# that was asked for, a status of its own for every other.
source "$(dirname "$0")/lib.sh"

write_dev
start_terminal

# ends_with STATUS COMMAND: runs COMMAND in the pane (fixlog, redirected or not) and
# expects STATUS.
ends_with() {
  local expected=$1 status
  shift
  send_keys "clear" Enter
  rm -f "$WORK/status"
  tmux -L "$SOCK" send-keys -t e2e "$*; echo \$? > status" Enter
  status=$(wait_for_exit 15)
  [ "$status" = "$expected" ] || fail "'$*' ended with $status, not $expected"
}

# No FIXLOG.CFG, and a FIXLOG.DEV it cannot use: 2.
ends_with 2 "$FIXLOG_BIN"
write_standard_cfg
printf 'COM1 = %s\nSPEED = 4800\n' "$WORK/gps" >"$WORK/FIXLOG.DEV"
ends_with 2 "$FIXLOG_BIN"
screen_text | grep -qF 'FIXLOG.DEV line 2: unknown key "SPEED" (known: COM1, COM2, CLOCK' ||
  fail "no list of the known keys: $(screen_text)"

# The keyboard's input at its end before a question is answered: 4, and why.
write_dev
ends_with 4 "$FIXLOG_BIN </dev/null"
screen_text | grep -qxF "fixlog: keyboard input ended: standard input is not a terminal" ||
  fail "no stderr line for the end of input: $(screen_text)"

# A device error with recovery off: 3 (the device is missing).
write_standard_cfg "" 30 N
write_dev no-gps
send_keys "clear" Enter
rm -f "$WORK/status"
run_fixlog
answer_questions 1 survey N ""
status=$(wait_for_exit 10)
[ "$status" = 3 ] || fail "a device error without recovery ended with $status, not 3"

# A break in a question: 130 once the exit prompt has its key.
write_standard_cfg
write_dev
send_keys "clear" Enter
rm -f "$WORK/status"
run_fixlog
wait_for '^Enter sampling frequency:' 15
send_keys "C-\\"
wait_for 'Hit any key to return to system' 5
send_keys x
status=$(wait_for_exit 10)
[ "$status" = 130 ] || fail "a break ended with $status, not 130"

# Ctrl+Z while recording: 0.
start_feeder
send_keys "clear" Enter
start_recording 1 survey N ""
stop_recording
echo "ok"
