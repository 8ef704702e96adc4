#!/usr/bin/env bash
# Ctrl+Z typed after a position when no time sentence follows, with records
# stamped by their time sentence: the program waits 2 s at most, then ends
# the line without a time field, with its line end and its quality row.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_keys.sh"

DEV_EXTRA="STAMP = sentence"
start_key_run 1 QUIET N ""
start_fixes
send_fix 184500
# The receiver goes quiet after a record: its row is there as soon as its
# line is (it is written just before the line end), with no wait.
wait_for_bytes QUIET.000 "4823.517 -12327.864 104500\r\n"
grep -q '^1,1995-12-21,18:45:00.00,' "$WORK/QUIET.000.csv" || fail "no row with its record"
send_gll 184501 4823.601
wait_for_bytes QUIET.000 "4823.517 -12327.864 104500\r\n4823.601 -12327.864 "
send_keys C-z
status=$(wait_for_exit 10)
[ "$status" = 0 ] || fail "exit status $status"
expect_bytes QUIET.000 "4823.517 -12327.864 104500\r\n4823.601 -12327.864 \r\n"
rows=$(tr -d '\r' <"$WORK/QUIET.000.csv")
grep -q '^2,1995-12-21,18:45:01.00,48.393350000,-123.464400000,' <<<"$rows" ||
  fail "no row for the last group: $rows"
echo "ok"
