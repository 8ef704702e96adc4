#!/usr/bin/env bash
# Ctrl+Z read while a position waits for its time: under STAMP = position
# (the default) the line is completed at once with the GLL's own time, the
# program ends with status 0, the status screen stays whole and the shell
# goes on below it.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_keys.sh"

start_key_run 1 END N "Last run"
start_fixes
send_fix 184500
send_gll 184501 4823.601
wait_row 10 "23\.601'N"
send_keys C-z
# No time sentence is sent: the GLL's own time completes the record.
status=$(wait_for_exit 10)
[ "$status" = 0 ] || fail "exit status $status"
expect_bytes END.000 "Last run\r\n4823.517 -12327.864 104500\r\n4823.601 -12327.864 104501\r\n"
grep -q '^3,1995-12-21,18:45:01.00,48.393350000,-123.464400000,' "$WORK/END.000.csv" ||
  fail "no row for the last group: $(cat "$WORK/END.000.csv")"

expect_row 2 "Enter file to store data: END.000"
expect_row 10 "$(box_row "Position:" "48°23.601'N   123°27.864'W")"
expect_row 12 "$(box_row "Local time:" "10:45:01")"
expect_link_row "COM1: 4800,N,8,1,ASC"
expect_row 18 "Input tag message, ENTER to record:"
expect_row 21 "         ^P  to pause/restore program      ^X  to re-initialize COM port"
expect_row 22 "                           ^Z  to terminate program"
# The shell's prompt comes on row 24, under the header line, which stays.
wait_row 24 '^\$'
expect_row 23 "FIXLOG.EXE      Version 3.5       Tidewrack"
send_text "echo shell-after-fixlog"
send_keys Enter
# Its output on row 25, and the next prompt scrolls the terminal a line.
wait_row 24 "^shell-after-fixlog$"
expect_row 22 "FIXLOG.EXE      Version 3.5       Tidewrack"
echo "ok"
