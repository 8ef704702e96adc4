#!/usr/bin/env bash
# Timed rotation every minute, driven by the receiver's times: the receiver's clock runs ten
# times fast, the program's clock follows it, and each time its minute reaches the target
# the program carries on in the next numbered file, whose first time record writes no time.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_continuity.sh"

# The receiver's time starts at the minute the program's clock shows now (its own local
# time; the hour does not matter) and runs 2 s a fix, 5 fixes a second. The first target is
# that minute plus 1, so the first file ends within six seconds (twelve when the minute
# turns before the loop starts).
LOG_STEP=2
minute=$(env -i date +%M)
LOG_START=$(((10 * 60 + 10#$minute) * 60))
write_continuity_cfg 1 Y
write_dev
make_log "$WORK/fixes.nmea" 0 600
start_replay "$WORK/fixes.nmea"
start_terminal
run_fixlog
answer_questions 1 survey N "Run B"
wait_for_lines SURVEY.002 2 40
[ "$(screen_cells 2 27 10)" = SURVEY.002 ] || fail "row 2 does not name SURVEY.002"
send_keys C-z
status=$(wait_for_exit 10)
[ "$status" = 0 ] || fail "exit status $status"
grep -q "Warning: Data Error" <<<"$(screen_text)" && fail "a rotation counted as a data error"

minute_of() { local t=$1; t=${t##* T}; printf '%02d' $(((LOG_START + t * LOG_STEP) / 60 % 60)); }
second_of() { local t=$1; t=${t##* T}; echo $(((LOG_START + t * LOG_STEP) % 60)); }

# A file ends with the record whose time first reached the target minute, complete: the
# rotation comes at the top of the next pass, before anything of the next fix is written.
expect_rotated() {
  local file=$1 recs=$2 last
  grep -q '^partial:' <<<"$recs" && fail "$file ends in a record cut short"
  last=$(tail -1 <<<"$recs")
  [ "$(second_of "$last")" = 0 ] || fail "$file ended at [$last], not at a minute's first fix"
  while read -r rec; do
    [ "$(minute_of "$rec")" = "$(minute_of "$last")" ] && fail "$file: [$rec] in the target minute"
  done < <(sed '$d' <<<"$recs")
  return 0
}

# The first file: the header, the first line with two positions (the program's first time
# record writes no time), one record per fix, rotated at the minute after the start.
[ "$(head -1 "$WORK/SURVEY.000" | od -An -c | tr -s ' ')" = " R u n B \r \n" ] ||
  fail "header line of SURVEY.000 damaged"
first=$(records SURVEY.000 1)
expect_first SURVEY.000 "$first" 1
expect_steady SURVEY.000 "$first"
expect_rotated SURVEY.000 "$first"
target=$(minute_of "$(tail -1 <<<"$first")")
((10#$target == (10#$minute + 1) % 60 || 10#$target == (10#$minute + 2) % 60)) ||
  fail "first rotation at minute $target, started at minute $minute"

# The next files: no header; each starts with the fix after the old file's last one; the
# first time record after a rotation writes no time field, so their first line holds two
# positions; then one record per fix.
previous=$(last_fix "$first")
for file in SURVEY.001 SURVEY.002; do
  recs=$(records "$file")
  expect_first "$file" "$recs" 1
  first_fix=$(head -1 <<<"$recs")
  first_fix=${first_fix%% *}
  # The port stays open across the change: no fix is lost between the files.
  ((${first_fix#P} == previous + 1)) || fail "$file starts at fix ${first_fix#P}, after $previous"
  expect_steady "$file" "$recs"
  [ "$file" = SURVEY.001 ] || break
  expect_rotated "$file" "$recs"
  [ "$(minute_of "$(tail -1 <<<"$recs")")" = "$(printf '%02d' $(((10#$target + 1) % 60)))" ] ||
    fail "$file not rotated one minute after SURVEY.000"
  previous=$(last_fix "$recs")
done
[ -e "$WORK/SURVEY.003" ] && fail "SURVEY.003 started too early"
echo "ok"
