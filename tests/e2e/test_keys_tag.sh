#!/usr/bin/env bash
# Tag messages typed at the keyboard: the tagged record in degrees and
# minutes, the notice and the message on screen, Backspace, automatic names.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_keys.sh"

start_key_run 1 TAGS N "Harbour survey"
start_fixes
tag_buoy_7

# B, U, O, X, Backspace, Y, Enter: the Y replaces the blanked X. Typed
# between fixes 184507 and 184508, each key shows as it is typed, and Enter
# tags fix 184508.
send_fix 184505
send_fix 184506
send_fix 184507
send_text "BUOX"
wait_row 19 "^BUOX$"
send_keys BSpace
wait_row 19 "^BUO$"
send_text "Y"
send_keys Enter
wait_row 19 "Tagging record"
expect_row 19 "$(tagging_row "BUOY")"
send_gll 184508
send_zda 184508
wait_row 14 "BUOY"
expect_row 14 "$(tag_row "BUOY")"

# Enter on the empty field: the automatic name.
press Enter
send_gll 184509
send_zda 184509
wait_row 14 "Tag 1"
expect_row 14 "$(tag_row "Tag 1")"
send_fix 184510
wait_row 14 "^║ Tag message: +║$"

p="4823.517 -12327.864"
expect_bytes TAGS.000 "Harbour survey\r\n$p 104500\r\n$p 104501\r\n$p 104502\r\n\
$p 104503 BUOY 7\r\n$p 104504\r\n$p 104505\r\n$p 104506\r\n$p 104507\r\n\
$p 104508 BUOY\r\n$p 104509 Tag 1\r\n$p 104510\r\n"
end_recording 184511
echo "ok"
