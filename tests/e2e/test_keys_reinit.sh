#!/usr/bin/env bash
# Ctrl+X: the closing notice, the bell and the settings line again on row
# 16; recording goes on in the same file and Ctrl+X itself writes nothing.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_keys.sh"

start_key_run 1 XPORT N ""
start_fixes
send_fix 184500
send_gll 184501 4823.601
wait_row 10 "23\.601'N"
record_terminal

# Typed after a position, with the record's line half written.
send_keys C-x
# Row 16: the notice, the bell between closing and opening
# the port, then the settings line over the notice (seen once the port is
# open again).
esc=$'\e' bel=$'\a'
sequence="$esc\\[[?0-9;]*[A-Za-z]"
wait_for_output "$esc\\[(16H|[0-9]+B)($sequence)*Closing COM Port Connection\\.\\.\\.[^$bel]*$bel.*COM1: 4800,N,8,1,ASC"
expect_link_row "COM1: 4800,N,8,1,ASC"
row16=$(screen_with_colours | sed -n 16p)
grep -q $'\e\\[96mCOM1: 4800,N,8,1,ASC' <<<"$row16" || fail "settings line not light cyan"
p="4823.517 -12327.864"
expect_bytes XPORT.000 "$p 104500\r\n4823.601 -12327.864 "

# The port is open again: the loop starts at its entry line, and the next
# two sentences are sampled at once, so the half line gets a second
# position and then its time.
send_zda 184501
send_fix 184502
send_fix 184503
end_recording 184504
expect_bytes XPORT.000 "$p 104500\r\n4823.601 -12327.864 $p 104502\r\n$p 104503\r\n$p 104504\r\n"
files=$(cd "$WORK" && echo XPORT.*)
[ "$files" = "XPORT.000 XPORT.000.csv" ] || fail "data files after Ctrl+X: $files"
echo "ok"
