#!/usr/bin/env bash
# Ctrl+P: the pause notice, nothing recorded while paused, keys other than
# Ctrl+P lost, and the line end written on resuming.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_keys.sh"

paused_row=$(printf '%49s%s' "" "   ***** Paused *****")
settings_row="COM1: 4800,N,8,1,ASC"

start_key_run 1 PAUSE N ""
start_fixes
send_fix 184500

# Ctrl+P typed right after a complete record.
send_fix 184501 4823.601
send_keys C-p
wait_row 19 "Paused"
expect_row 19 "$paused_row"
expect_row 12 "$(box_row "Local time:" "10:45:01")"
p="4823.517 -12327.864"
before="$p 104500\r\n4823.601 -12327.864 104501\r\n"
expect_bytes PAUSE.000 "$before"

# While paused the receiver goes on and keys are typed: none of it counts. The
# port is closed, so the sentences wait there unread until the resume empties it.
wait_until 5 "fixlog kept the port open in the pause" port_closed
send_keys Q C-x C-z Enter
send_gll 184502 4823.702
send_zda 184502
wait_until 5 "the sentences sent in the pause never reached the port" \
  port_holds $((46 + 38))
expect_bytes PAUSE.000 "$before"
expect_row 10 "$(box_row "Position:" "48°23.601'N   123°27.864'W")"
expect_link_row "$settings_row"
expect_row 19 "$paused_row"
[ ! -e "$WORK/status" ] || fail "fixlog ended during the pause"

send_keys C-p
wait_row 19 "^$"
wait_for_file PAUSE.000 $'^\r$'
expect_bytes PAUSE.000 "$before\r\n"

# Ctrl+P typed between the position and the time: the line end written on
# resuming ends the position's line.
send_gll 184503 4823.803
wait_row 10 "23\.803'N"
send_keys C-p
wait_row 19 "Paused"
expect_row 10 "$(box_row "Position:" "48°23.803'N   123°27.864'W")"
send_keys C-p
wait_row 19 "^$"
send_fix 184504
send_fix 184505
expect_bytes PAUSE.000 "$before\r\n4823.803 -12327.864 \r\n$p 104504\r\n$p 104505\r\n"

# Each pause took a column of the tag field and left it empty: the next key
# lands in column 3, and the message has only what was typed.
send_fix 184506
send_text "A"
wait_row 19 "^  A$"
send_keys Enter
wait_row 19 "Tagging record"
send_fix 184507
end_recording 184508
expect_bytes PAUSE.000 "$before\r\n4823.803 -12327.864 \r\n$p 104504\r\n$p 104505\r\n\
$p 104506\r\n$p 104507 A\r\n$p 104508\r\n"
echo "ok"
