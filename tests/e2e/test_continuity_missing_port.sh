#!/usr/bin/env bash
# A port that can never be opened: each attempt makes SURVEY.001 and fails at the port, and
# the file it made, never written, is removed again, leaving the number to the next attempt;
# the attempts wait 1 s, 2 s, 4 s ... with the keyboard read, and Ctrl+Z ends the program
# during a wait.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_continuity.sh"

write_continuity_cfg 0 Y
write_dev "$WORK/no-such-receiver"
start_terminal
run_fixlog
answer_questions 1 survey N "Run E"
started=$SECONDS

# The first set-up wrote the header before the port failed; the first recovery is at once.
wait_for "Attempting data recovery in 4 s\.\.\." 15
((SECONDS - started >= 3)) || fail "attempts 2 and 3 came without waiting 1 s and 2 s"
[ "$(screen_cells 15 40 3)" = " 1 " ] || fail "file number 1 not at row 15, column 40"
[ "$(screen_cells 16 1 35)" = " Attempting data recovery in 4 s..." ] ||
  fail "recovery line not at row 16"
[ "$(screen_cells 2 27 10)" = SURVEY.001 ] || fail "row 2 does not name SURVEY.001"
expect_bytes SURVEY.000 'Run E\r\n'
for n in 1 2; do
  [ -e "$WORK/SURVEY.00$n" ] && fail "the failed attempt left SURVEY.00$n behind"
done

# Ctrl+Z during the wait ends the program before the next attempt.
attempts=$(grep -c "file opened SURVEY.001" "$WORK/FIXLOG.LOG")
send_keys C-z
status=$(wait_for_exit 3)
[ "$status" = 0 ] || fail "exit status $status"
(($(grep -c "file opened SURVEY.001" "$WORK/FIXLOG.LOG") == attempts)) ||
  fail "another attempt after Ctrl+Z"
[ "$(cursor_row)" = 23 ] || fail "cursor on row $(cursor_row) after the end"
echo "ok"
