#!/usr/bin/env bash
# Rotation intervals that name the loop's own starting minute: 60 rotates once the clock has
# come round to that minute again, an hour later; 120 every two hours; 0 never rotates. The receiver's clock runs
# a minute a fix, so every minute of the hour comes by within eight seconds.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_continuity.sh"

LOG_STEP=60
# shellcheck disable=SC2034 # read by start_replay; no tones while no error is seen, so
# the receive queue keeps up with 8 fixes a second
RECEIVER_RATE=8
minute=$(env -i date +%M)
LOG_START=$(((10 * 60 + 10#$minute) * 60))
minute_of() { local t=$1; t=${t##* T}; echo $(((LOG_START + t * LOG_STEP) / 60 % 60)); }
write_dev
make_log "$WORK/fixes.nmea" 0 600
start_terminal

# record_until MINUTES FILE LINES: a run with MINUTES between data files, ended with
# Ctrl+Z once FILE holds LINES lines.
record_until() {
  local status
  send_keys "clear" Enter
  rm -f "$WORK/status" "$WORK"/SURVEY.*
  write_continuity_cfg "$1" Y
  start_replay "$WORK/fixes.nmea"
  run_fixlog
  answer_questions 1 survey N ""
  wait_for_lines "$2" "$3" 90
  send_keys C-z
  status=$(wait_for_exit 10)
  [ "$status" = 0 ] || fail "$1 minutes: exit status $status"
}

# The fix of the first record of a file's records.
first_fix() {
  local first
  first=$(head -1 <<<"$1")
  first=${first%% *}
  echo "${first#P}"
}

# 60 minutes: SURVEY.000 runs until the clock (the receiver's) shows its first minute
# again, then SURVEY.001 begins.
record_until 60 SURVEY.001 2
hour=$(records SURVEY.000)
expect_steady SURVEY.000 "$hour"
# The interval runs on the receiver's clock from the minute of the first time record (fix a
# of the first line "Pa Pb Tb"): the file ends with the record of fix a + 60, the receiver's
# minute 60 after it, and holds no record of that minute before.
first=$(first_fix "$hour")
fix=$(last_fix "$hour")
((fix == first + 60)) || fail "60 minutes: SURVEY.000 from fix $first rotated after fix $fix"
last=$(minute_of "$fix")
while read -r rec; do
  (($(minute_of "$rec") == last)) && fail "60 minutes: [$rec] already in minute $last"
done < <(sed '1d;$d' <<<"$hour")
[ -e "$WORK/SURVEY.002" ] && fail "60 minutes: rotated again at once"
unplug

# 120 minutes: every two hours of the receiver's clock, not hourly and not never.
record_until 120 SURVEY.002 2
two_hours=$(records SURVEY.000)
expect_steady SURVEY.000 "$two_hours"
first=$(first_fix "$two_hours")
fix=$(last_fix "$two_hours")
((fix == first + 120)) || fail "120 minutes: SURVEY.000 from fix $first rotated after fix $fix"
second=$(last_fix "$(records SURVEY.001)")
((second >= fix + 119 && second <= fix + 121)) ||
  fail "120 minutes: SURVEY.001 after fix $fix rotated after fix $second"
unplug

# 0 minutes: every minute of the hour comes by and SURVEY.000 goes on.
record_until 0 SURVEY.000 64
[ -e "$WORK/SURVEY.001" ] && fail "0 minutes: rotated"
expect_steady SURVEY.000 "$(records SURVEY.000)"
echo "ok"
