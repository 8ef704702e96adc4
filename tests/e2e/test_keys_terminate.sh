#!/usr/bin/env bash
# Ctrl+Z read right after a time record: the program ends at once with
# status 0, the status screen stays and the shell goes on at row 23.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_keys.sh"

start_key_run 1 END N "Last run"
start_fixes
send_fix 184500
send_gll 184501 4823.601
wait_row 10 "23\.601'N"
send_keys C-z
settle
send_zda 184501
# Nothing more is sent: the poll after this time record ends the program.
status=$(wait_for_exit 10)
[ "$status" = 0 ] || fail "exit status $status"
expect_bytes END.000 "Last run\r\n4823.517 -12327.864 104500\r\n4823.601 -12327.864 104501\r\n"

expect_row 2 "Enter file to store data: END.000"
expect_row 10 "$(box_row "Position:" "48°23.601'N   123°27.864'W")"
expect_row 12 "$(box_row "Local time:" "10:45:01")"
expect_row 16 "COM1: 4800,N,8,1,ASC"
expect_row 18 "Input tag message, ENTER to record:"
expect_row 21 "         ^P  to pause/restore program      ^X  to re-initialize COM port"
expect_row 22 "                           ^Z  to terminate program"
# The cursor was left at row 23, column 1: the prompt covers the start of
# the header line there.
wait_row 23 '^\$ '
expect_row 23 "\$ XLOG.EXE      Version 3.5       Tidewrack"
send_text "echo shell-after-fixlog"
send_keys Enter
wait_row 24 "^shell-after-fixlog$"
echo "ok"
