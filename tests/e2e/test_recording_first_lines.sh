#!/usr/bin/env bash
# The first lines of a recording: a header line on top, every position sampled before
# the first time record on the first line, a receiver without time sentences, and the
# automatic file name for an empty (blank) name answer.
source "$(dirname "$0")/lib.sh"

write_dev
start_feeder
start_terminal

# The automatic name DDDYYHHM of a date text mm-dd-yyyy and a clock text hh:mm:ss:
# day of the year (February has 29 days in years divisible by 4), the year's last two
# digits, the hour and the tens digit of the minute.
automatic_name() {
  local date=$1 clock=$2 month day year m
  month=$((10#${date:0:2})) day=$((10#${date:3:2})) year=$((10#${date:6:4}))
  local lengths=(31 $((year % 4 == 0 ? 29 : 28)) 31 30 31 30 31 31 30 31 30 31)
  for ((m = 1; m < month; m++)); do day=$((day + lengths[m - 1])); done
  printf '%03d%s%s%s' "$day" "${date:8:2}" "${clock:0:2}" "${clock:3:1}"
}

fresh_run() {
  send_keys "clear" Enter
  write_standard_cfg "" 0 Y N 0 "$1"
}

# Positions before the receiver's first time: the loop samples every recognised
# sentence until the first time record, which writes no time field, so the next
# sampled position and its time still end the first line. Offset 5: UTC 23 gives 04.
fresh_run 5
start_recording 2 cold n "Cold start at the dock"
feed "$(gll 1111.111,N,02222.222,E 225958.00)" \
  "$(gll 4823.517,N,12327.864,W 225959.00)" \
  "$(gll 4823.518,N,12327.863,W 230000.00)" \
  "$(gll 4823.519,N,12327.862,W 230001.00)" \
  "$(zda 230001.00,21,12,1995,00,00)" \
  "$(gll 4823.600,N,12327.800,W 230002.00)" "$(zda 230002.00,21,12,1995,00,00)" \
  "$(gll 4824.000,N,12328.000,W 230003.00)" "$(zda 230003.00,21,12,1995,00,00)"
expected="Cold start at the dock\r\n4823.517 -12327.864 4823.518 -12327.863 4823.519 -12327.862 "
expected+="4824.000 -12328.000 040003\r\n"
wait_for_bytes COLD.000 "$expected"
stop_recording
expect_bytes COLD.000 "$expected"

# Blanks for a name count as no name: the name comes from the program's clock when
# the questions are answered. The naming lies between the machine's time read here
# and the clock the loop's first pass shows at row 1, column 72; when these two fall
# in different ten-minute periods, either name is right.
fresh_run -8
before_date=$(env -u TZ date +%m-%d-%Y) before_clock=$(env -u TZ date +%H:%M:%S)
start_recording 2 "   " "" ""
feed "$(gll 1111.111,N,02222.222,E 184502.00)"
wait_for '^Enter sampling.{57}[0-9]{2}:[0-9]{2}:[0-9]{2}$' 5
first_clock=$(screen_row 1 | cut -c72-79)
feed "$(gll 4823.517,N,12327.864,W 184503.00)" "$(zda 184503.00,21,12,1995,00,00)" \
  "$(gll 7007.777,N,07007.777,E 184504.00)" "$(zda 184504.00,21,12,1995,00,00)" \
  "$(gll 3352.104,S,15112.733,E 184505.00)" "$(zda 184505.00,21,12,1995,00,00)"
# The first time record shows the clock's date at row 1, column 58.
wait_for '^Enter sampling.{43}[0-9]{2}-[0-9]{2}-[0-9]{4}' 5
shown_date=$(screen_row 1 | cut -c58-67)
name=$(automatic_name "$shown_date" "$first_clock")
early=$(automatic_name "$before_date" "$before_clock")
if [ ! -e "$WORK/$name.000" ] && [ -e "$WORK/$early.000" ]; then name=$early; fi
[ -e "$WORK/$name.000" ] || fail "no data file $name.000 (or $early.000)"
[ "$(screen_row 2)" = "Enter file to store data: $name.000" ] || fail "row 2 does not show $name.000"
wait_for_bytes "$name.000" "48.39195 -123.46440 -33.86840 151.21222 104505\r\n"
stop_recording

# A receiver without time sentences: after the first sampled position every position
# meets the interval again, so each is written, all on one line with no line end.
fresh_run -8
start_recording 2 notime n ""
feed "$(gll 1111.111,N,02222.222,E 120000.00)" \
  "$(gll 4823.517,N,12327.864,W 120001.00)" "$(gll 3352.104,S,15112.733,E 120002.00)" \
  "$(gll 0512.250,S,00836.500,W 120003.00)" "$(gll 4823.517,N,12327.864,W 120004.00)"
expected="4823.517 -12327.864 -3352.104 15112.733 - 512.250 -  836.500 4823.517 -12327.864 "
wait_for_bytes NOTIME.000 "$expected"
# Ending takes one or two more positions, which go on the same line.
stop_recording "$(gll 4823.517,N,12327.864,W 120005.00)"
cmp -s -n ${#expected} <(printf '%b' "$expected") "$WORK/NOTIME.000" || fail "NOTIME.000 changed"
! grep -q $'[\r\n]' "$WORK/NOTIME.000" || fail "a line end without a time sentence"
echo "ok"
