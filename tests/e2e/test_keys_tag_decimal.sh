#!/usr/bin/env bash
# The tagged record in decimal degrees, and the colours of the tag field and
# of the tagging notice.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_keys.sh"

start_key_run 1 BUOYS Y ""
start_fixes
send_fix 184500
send_fix 184501
send_fix 184502
send_text "BUOY 7"
send_keys Enter
wait_row 19 "Tagging record"
send_gll 184503
row19=$(screen_with_colours | sed -n 19p)
# The field black on white (PC 0 on 7), the notice blinking white on black.
grep -q $'^\e\\[30m\e\\[47mBUOY 7 ' <<<"$row19" || fail "tag field colours: $(cat -v <<<"$row19")"
grep -q $'\e\\[5m\e\\[37m-> Tagging record <-' <<<"$row19" ||
  fail "notice colours: $(cat -v <<<"$row19")"
send_zda 184503
wait_row 14 "BUOY 7"
expect_bytes BUOYS.000 "48.39195 -123.46440 104500\r\n48.39195 -123.46440 104501\r\n\
48.39195 -123.46440 104502\r\n48.39195 -123.46440 104503 BUOY 7\r\n"
send_fix 184504
wait_row 14 "^║ Tag message: +║$"
expect_row 19 ""
end_recording 184505
expect_bytes BUOYS.000 "48.39195 -123.46440 104500\r\n48.39195 -123.46440 104501\r\n\
48.39195 -123.46440 104502\r\n48.39195 -123.46440 104503 BUOY 7\r\n\
48.39195 -123.46440 104504\r\n48.39195 -123.46440 104505\r\n"
echo "ok"
