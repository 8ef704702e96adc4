#!/usr/bin/env bash
# Three positions (north-west with hour offset -8, south-east with 10, south-west with
# unpadded degrees and 0), in degrees and minutes and in decimal degrees, compared byte
# for byte with data files built from the line rules.
source "$(dirname "$0")/lib.sh"

POSITIONS=("4823.517,N,12327.864,W" "3352.104,S,15112.733,E" "0512.250,S,00836.500,W")
TIMES=("184503.00,21,12,1995,00,00" "075932.00,21,12,1995,00,00" "120001.00,01,01,1996,00,00")
OFFSETS=(-8 10 0)
# The expected lines: row k is recorded with the hour offset of row k.
# shellcheck disable=SC2034 # read through a name reference
MINUTES_LINES=("4823.517 -12327.864 104503" "-3352.104 15112.733 175932" "- 512.250 -  836.500 120001")
# shellcheck disable=SC2034
DECIMAL_LINES=("48.39195 -123.46440 104503" "-33.86840 151.21222 175932" "- 5.20417 -  8.60833 120001")

write_dev
start_feeder
start_terminal

fix() { feed "$(gll "${POSITIONS[$1]}" "${TIMES[$1]%%,*}")" "$(zda "${TIMES[$1]}")"; }
# A fix that a sampling interval of 3 skips; its digits must never reach the file.
skipped_fix() { feed "$(gll 7007.777,N,07007.777,E 000000.00)" "$(zda 000000.00,01,01,1996,00,00)"; }

# One program run with the offset of row r. Answer 2 with interval mode 0 makes the
# interval 3: one record every second fix. After the entry line, fix r+1 is sampled
# while the first record is awaited and its time record writes no time field, so the
# first line carries that position group before the group of row r and its time.
record_examples() {
  local r=$1 decimal=$2 name=$3 header=$4
  local -n lines=$5
  local first=$(((r + 1) % 3)) expected="" k line
  write_standard_cfg "" 0 Y N 0 "${OFFSETS[$r]}"
  [ -n "$header" ] && expected="$header\r\n"
  expected+="${lines[$first]:0:-6}"
  for k in "$r" $(((r + 1) % 3)) $(((r + 2) % 3)); do
    line=${lines[$k]}
    [ "$k" = "$r" ] || line="${line:0:-6}$(local_digits "${TIMES[$k]:0:6}" "${OFFSETS[$r]}")"
    expected+="$line\r\n"
  done

  send_keys "clear" Enter
  start_recording 2 "$name" "$decimal" "$header"
  feed "$(gll 1111.111,N,02222.222,E 000000.00)"  # the entry line: never recorded
  fix "$first"
  for k in "$r" $(((r + 1) % 3)) $(((r + 2) % 3)); do
    skipped_fix
    fix "$k"
  done
  wait_for_bytes "${name^^}.000" "$expected"
  stop_recording
  expect_bytes "${name^^}.000" "$expected"
}

record_examples 0 n minutes0 "Three positions in degrees and minutes" MINUTES_LINES
record_examples 1 N minutes1 "" MINUTES_LINES
record_examples 2 no minutes2 "" MINUTES_LINES
record_examples 0 "" decimal0 "" DECIMAL_LINES
record_examples 1 y decimal1 "" DECIMAL_LINES
record_examples 2 Y decimal2 "Three positions in decimal degrees" DECIMAL_LINES
echo "ok"
