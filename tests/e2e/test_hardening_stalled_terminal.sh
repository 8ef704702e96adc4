#!/usr/bin/env bash
# The terminal stops reading for 60 s (the tmux server is stopped, so nobody reads the
# pane's pseudo-terminal) while fixes arrive at 4800 baud: every record is written all the
# same, the screen catches up once the terminal reads again, and Ctrl+Z then ends it.
# A pseudo-terminal holds some 64 KiB, more than a minute of records draws, so fixlog is
# also told twice a second that the window changed: each time it redraws the whole screen,
# and the terminal's buffer is soon full.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_continuity.sh"

STALL_SECONDS=60
RATE=2 # fixes a second: some 170 bytes each, within 4800 baud
write_cfg "FIXLOG 3.5" "reserved" "" "reserved" "COM1" "serial port" "" "extra options" \
  "4800" "speed" "0" "interval mode" "0" "rotation minutes" "N" "auto recover" \
  "N" "sound" "0" "nmea mode" "$LOG_OFFSET" "hour offset"
write_dev "$WORK/gps"
make_log "$WORK/fixes.nmea" 0 $(((STALL_SECONDS + 60) * RATE))
start_sim --baud 4800 --rate "$RATE" --replay "$WORK/fixes.nmea"
start_terminal
run_fixlog
answer_questions 1 stall N ""
wait_for_lines STALL.000 2

server=$(tmux -L "$SOCK" display-message -p '#{pid}')
fixlog=$(fixlog_pid) ||
  fail "fixlog not running in the pane"
trap 'kill -CONT "$server" 2>/dev/null; cleanup' EXIT
kill -STOP "$server"
before=$(grep -c $'\r$' "$WORK/STALL.000")
for ((i = 0; i < STALL_SECONDS * 2; i++)); do
  kill -WINCH "$fixlog"
  sleep 0.5
done
during=$(grep -c $'\r$' "$WORK/STALL.000")
kill -CONT "$server"
((during - before >= STALL_SECONDS * RATE * 8 / 10)) ||
  fail "only $((during - before)) records in ${STALL_SECONDS}s without a terminal"

# The screen catches up: row 12 soon shows the time of a record written after the stall.
last=$(grep $'\r$' "$WORK/STALL.000" | tail -1 | tr -d '\r' | awk '{ print $NF }')
want="${last:0:2}:${last:2:2}:${last:4:2}"
caught_up() { [[ "$(screen_cells 12 27 8)" > "$want" || "$(screen_cells 12 27 8)" == "$want" ]]; }
wait_until 10 "screen never showed $want or later at row 12" caught_up

send_keys C-z
status=$(wait_for_exit 10)
[ "$status" = 0 ] || fail "exit status $status"
names=$(records STALL.000)
expect_steady STALL.000 "$names"
echo "ok: $(grep -c $'\r$' "$WORK/STALL.000") records, $((during - before)) during the stall"
