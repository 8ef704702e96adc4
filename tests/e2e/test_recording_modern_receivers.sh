#!/usr/bin/env bash
# What today's receivers send: minutes with five decimals, and a time only in RMC (no ZDA).
# With TIME = RMC every fix is a record with its local time; with TIME = ZDA the hint on
# row 17 says what to do.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_continuity.sh"

# The start-up answers with the output form given: Y decimal degrees, N degrees and minutes.
answer_form() {
  wait_for "Enter sampling frequency" 10
  send_text 1; send_keys Enter
  wait_for "Enter file to store data" 5
  send_text "$1"; send_keys Enter
  wait_for "Output in decimal degrees" 5
  send_keys "$2" Enter
  wait_for "Enter header info below" 5
  send_keys Enter
}
# Records after the first line (which holds the two groups of the first record).
steady_records() { tail -n +2 "$WORK/$1" | head -n "$2"; }

write_standard_cfg ""
write_dev "$WORK/gps"

# 1. Five decimals of minutes, near 48.39195 N, 123.4644 W: both forms hold that place, the
# minutes rounded to three decimals in degrees and minutes.
start_sim --rate 2 --decimals 5 --start 18:45:00
start_terminal
run_fixlog
answer_form DECIMAL Y
wait_for_lines DECIMAL.000 4
wait_for "Position: +48°23\.[0-9]{5}'N   123°27\.[0-9]{5}'W" 5
send_keys C-z
status=$(wait_for_exit 10)
[ "$status" = 0 ] || fail "exit status $status"
while read -r lat lon time; do
  awk -v lat="$lat" -v lon="$lon" 'BEGIN { exit !(lat > 48.38 && lat < 48.40 &&
    lon < -123.45 && lon > -123.48) }' || fail "decimal record [$lat $lon $time] is not the place sent"
done < <(steady_records DECIMAL.000 3 | tr -d '\r')

send_keys "clear" Enter
rm -f "$WORK/status"
run_fixlog
answer_form MINUTES N
wait_for_lines MINUTES.000 4
send_keys C-z
status=$(wait_for_exit 10)
[ "$status" = 0 ] || fail "exit status $status"
steady_records MINUTES.000 3 | grep -Evq $'^4823\\.[45][0-9]{2} -12327\\.[89][0-9]{2} 10[0-9]{4}\r$' &&
  fail "degrees-and-minutes records: $(steady_records MINUTES.000 3 | od -c | head)"
unplug

# 2. RMC and no ZDA, TIME = RMC: one record a fix, each with its local time (UTC - 8 h).
send_keys "clear" Enter
rm -f "$WORK/status"
printf 'TIME = RMC\n' >>"$WORK/FIXLOG.DEV"
start_sim --rate 2 --time-sentence rmc --start 18:45:00
run_fixlog
answer_form RMC N
wait_for_lines RMC.000 5
send_keys C-z
status=$(wait_for_exit 10)
[ "$status" = 0 ] || fail "exit status $status"
records=$(steady_records RMC.000 4 | tr -d '\r')
grep -Evq '^4823\.[0-9]{3} -12327\.[0-9]{3} 1045[0-9]{2}$' <<<"$records" &&
  fail "RMC records: $records"
times=$(awk '{ print $3 }' <<<"$records")
[ "$(sort -u <<<"$times" | wc -l)" = 4 ] || fail "not one record a fix: $times"
# No hint: row 17 shows the current fix.
row_matches 17 '^GPS  [0-9]+ sats  HDOP [0-9.]+$' || fail "row 17 shows [$(screen_row 17)] with TIME = RMC"
unplug

# 3. The same receiver with ZDA named as the time sentence: positions pile up on one line,
# and after 30 s without a ZDA row 17 says why.
send_keys "clear" Enter
rm -f "$WORK/status"
write_dev "$WORK/gps"
printf 'TIME = ZDA\n' >>"$WORK/FIXLOG.DEV"
start_sim --rate 2 --time-sentence rmc --start 18:45:00
run_fixlog
answer_form NOZDA N
wait_for "^No ZDA from the receiver: enable ZDA, or set TIME = auto in FIXLOG\.DEV$" 45
grep -q $'\r' "$WORK/NOZDA.000" && fail "a record line ended without any time sentence"
send_keys C-z
status=$(wait_for_exit 10)
[ "$status" = 0 ] || fail "exit status $status"
grep -q " hint No ZDA from the receiver" "$WORK/FIXLOG.LOG" || fail "the hint was not logged"
echo "ok"
