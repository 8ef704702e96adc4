#!/usr/bin/env bash
# A receiver that stops sending: the clock on row 1 goes on, row 17 counts the
# silence from its fifth second, the next sentence clears it and the event log
# says how long it lasted; Ctrl+Z during a silence ends the program at once
# with every record on disk.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_keys.sh"

clock_seconds() {
  local t
  t=$(screen_row 1 | grep -Eo '[0-9]{2}:[0-9]{2}:[0-9]{2}$') || return 1
  echo $((10#${t:0:2} * 3600 + 10#${t:3:2} * 60 + 10#${t:6:2}))
}
clock_past() { local now; now=$(clock_seconds) && ((now > $1)); }
silence_count() { screen_row 17 | grep -Eo 'for [0-9]+ s' | grep -Eo '[0-9]+'; }
silence_past() { local n; n=$(silence_count) && ((n > $1)); }

start_key_run 1 QUIET N ""
start_fixes
send_fix 184500
send_fix 184501
p="4823.517 -12327.864"
expect_bytes QUIET.000 "$p 104500\r\n$p 104501\r\n"

# Nothing more comes: the clock still moves.
start=$(clock_seconds)
wait_until 10 "the clock on row 1 stopped with the receiver" clock_past "$((start + 2))"
wait_row 17 "^No data from COM1 \($WORK/gps\) for [0-9]+ s" 15
first=$(silence_count)
wait_until 10 "row 17 does not count the silence" silence_past "$first"
expect_bytes QUIET.000 "$p 104500\r\n$p 104501\r\n"

# The receiver comes back: the notice goes, the log tells the silence's length.
send_fix 184520
wait_row 17 "^$"
wait_for_file FIXLOG.LOG "silent COM1 for [0-9]+ s"

# A second silence, ended by Ctrl+Z: at once, though no sentence will come.
wait_row 17 "^No data from COM1" 15
send_keys C-z
status=$(wait_for_exit 5)
[ "$status" = 0 ] || fail "exit status $status after Ctrl+Z in a silence"
expect_bytes QUIET.000 "$p 104500\r\n$p 104501\r\n$p 104520\r\n"
echo "ok"
