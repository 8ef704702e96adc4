#!/usr/bin/env bash
# The status screen as a person sees it in an 80x25 terminal: every row of fixed text
# (box lines and the degree sign as UTF-8), the values written into it by the first
# records, and the colours of its parts.
source "$(dirname "$0")/lib.sh"

write_dev
start_feeder
start_terminal

expect_row() {
  local row=$1 expected=$2 actual
  actual=$(screen_row "$row")
  [ "$actual" = "$expected" ] || fail "row $row is '$actual', expected '$expected'"
}

expect_colours() {
  local row=$1 column=$2 length=$3 expected=$4 actual
  actual=$(cell_colours "$row" "$column" "$length")
  [ "$actual" = "$expected" ] ||
    fail "row $row from column $column: colours '$actual', expected '$expected'"
}

line66() { local s; printf -v s '%66s' ''; echo "${s// /═}"; }
# A box row: its text padded to the 66 columns inside, counted in characters.
box_row() {
  local LC_ALL=C.UTF-8
  printf '║%s%*s║' "$1" $((66 - ${#1})) ''
}

# Custom NMEA mode and extra channel options; an empty sampling answer shows 15.
write_standard_cfg '",CS0,DS0"' 0 Y N 1 -8
start_recording "" status No "Harbour survey line 7"

expect_row 1 "Enter sampling frequency: 15  seconds"
expect_row 2 "Enter file to store data: STATUS.000"
expect_row 3 "Output in decimal degrees (Y/N): No"
expect_row 4 ""
expect_row 5 "Enter header info below:"
expect_row 6 "Harbour survey line 7"
expect_row 7 ""
expect_row 8 "FILE DATA:   (NMEA 0183 Custom)"
expect_row 9 "╔$(line66)╗"
expect_row 10 "$(box_row " Position:")"
for row in 11 13; do expect_row "$row" "$(box_row "")"; done
expect_row 12 "$(box_row " Local time:")"
expect_row 14 "$(box_row " Tag message:")"
expect_row 15 "╚$(line66)╝"
expect_link_row "COM1: 4800,N,8,1,ASC,CS0,DS0"
expect_row 17 ""
expect_row 18 "Input tag message, ENTER to record:"
expect_row 19 ""
expect_row 20 ""
expect_row 21 "         ^P  to pause/restore program      ^X  to re-initialize COM port"
expect_row 22 "                           ^Z  to terminate program"
expect_row 23 "FIXLOG.EXE      Version 3.5       Tidewrack"
expect_row 24 ""
expect_row 25 ""

# PC colours as tmux shows them: 0 and 7 are SGR 30 and 37 (backgrounds 40 and 47),
# 10 is 92, 11 is 96, 12 is 91, 13 is 95 and 14 is 93.
while read -r row column length colours; do
  expect_colours "$row" "$column" "$length" "${colours//_/ }"
done <<'TABLE'
1 1 25 37_40
1 26 4 30_47
1 30 8 37_40
2 1 26 37_40
2 27 10 30_47
3 1 33 37_40
3 34 2 30_47
5 1 24 92_40
6 1 79 30_47
8 1 31 96_40
9 1 68 93_40
10 1 1 93_40
10 3 9 95_40
10 68 1 93_40
12 3 11 95_40
14 3 12 95_40
14 68 1 93_40
15 1 68 93_40
16 1 52 96_40
18 1 35 92_40
19 1 39 30_47
21 10 63 91_40
22 28 24 91_40
23 1 43 96_40
TABLE

# The loop's first pass shows the clock at row 1, column 72, in the colours the
# serial settings line left (11 on 0).
feed "$(gll 1111.111,N,02222.222,E 184501.00)"
wait_for '^Enter sampling.{57}[0-9]{2}:[0-9]{2}:[0-9]{2}$' 5
expect_colours 1 72 8 "96 40"

# The first time record shows the date at column 58 and the time just set at column
# 72 (local 10:45:03); the local time field stays empty until the second record.
feed "$(gll 4823.517,N,12327.864,W 184503.00)" "$(zda 184503.00,21,12,1995,00,00)"
wait_for '^Enter sampling.{43}[0-9]{2}-[0-9]{2}-[0-9]{4}    10:45:0[3-9]$' 5
expect_colours 1 58 10 "37 40"
expect_colours 1 72 8 "37 40"
expect_row 10 "$(box_row " Position:               48°23.517'N   123°27.864'W")"
expect_colours 10 27 26 "37 40"
expect_row 12 "$(box_row " Local time:")"

# The empty answer gave 15 seconds, doubled and made odd: 29 sentences, so the
# next record is the fifteenth fix. Row 10 then shows degrees and minutes with the
# hemisphere letters, row 12 the local time.
for _ in $(seq 14); do
  feed "$(gll 7007.777,N,07007.777,E 184504.00)" "$(zda 184504.00,21,12,1995,00,00)"
done
feed "$(gll 0512.250,S,00836.500,W 075932.00)" "$(zda 075932.00,21,12,1995,00,00)"
wait_for '23:59:3[2-9]  +║$' 5
expect_row 10 "$(box_row " Position:               05°12.250'S   008°36.500'W")"
expect_row 12 "$(box_row " Local time:             23:59:32")"
expect_colours 12 27 8 "37 40"
wait_for_bytes STATUS.000 "Harbour survey line 7\r\n4823.517 -12327.864 - 512.250 -  836.500 235932\r\n"
stop_recording

# Standard mode: the sampling field shows five times the answer.
send_keys "clear" Enter
write_standard_cfg "" 0 Y N 0 -8
start_recording 4 standard y ""
expect_row 1 "Enter sampling frequency: 20  seconds"
expect_row 3 "Output in decimal degrees (Y/N): y"
expect_row 8 "FILE DATA:   (NMEA 0183 Standard)"
expect_link_row "COM1: 4800,N,8,1,ASC"
stop_recording
echo "ok"
