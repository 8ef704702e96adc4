#!/usr/bin/env bash
# Ctrl+Z typed after a position, while sentences come, with records stamped
# by their time sentence: the program waits for the next sentence, completes
# the record with it and then ends; the data file ends with that complete
# record.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_keys.sh"

DEV_EXTRA="STAMP = sentence"

start_key_run 1 LATER N ""
start_fixes
send_fix 184500
send_gll 184501 4823.601
wait_row 10 "23\.601'N"
press C-z
# Still running once the position is written; that it did not end before the time
# record shows in the file it leaves: the record complete.
wait_for_bytes LATER.000 "4823.517 -12327.864 104500\r\n4823.601 -12327.864 "
[ ! -e "$WORK/status" ] || fail "fixlog ended before the time record"
send_zda 184501
status=$(wait_for_exit 10)
[ "$status" = 0 ] || fail "exit status $status"
expect_row 12 "$(box_row "Local time:" "10:45:01")"
expect_bytes LATER.000 "4823.517 -12327.864 104500\r\n4823.601 -12327.864 104501\r\n"
grep -q '^2,1995-12-21,18:45:01.00,48.393350000,' "$WORK/LATER.000.csv" ||
  fail "no row for the last group: $(cat "$WORK/LATER.000.csv")"
echo "ok"
