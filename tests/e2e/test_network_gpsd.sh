#!/usr/bin/env bash
# A receiver behind gpsd: gpsfake replays a small log made by fixlog-sim through a real gpsd
# on its own loopback port, COM1 is gpsd://127.0.0.1:PORT, and the data file holds exactly
# what the log's GLL/ZDA pairs give; gpsd's own JSON lines are dropped.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_network.sh"

command -v gpsfake >/dev/null || fail "gpsfake (Debian package gpsd-clients) is not installed"

make_sim_log "$WORK/fixes.nmea" 10 --start 18:45:00 --date 21-12-1995
log_pairs "$WORK/fixes.nmea" >"$WORK/pairs"
(($(wc -l <"$WORK/pairs") == 10)) || fail "the log does not hold 10 GLL/ZDA pairs"
port=$(free_port)
write_standard_cfg "" 0 Y N 0 -8
write_dev "gpsd://127.0.0.1:$port"
start_terminal
run_fixlog
answer_questions 1 gpsd n

# One pass of the log (-1), a sentence every 0.1 s, through gpsd on a loopback port of its
# own. gpsfake starts feeding as soon as gpsd is up, so the last answer opens the port then.
start_gpsfake "$port" "$WORK/fixes.nmea" -1 -c 0.1
answer ""
wait_for "^COM1: 4800,N,8,1,ASC" 10
# The pass is over once the file stops growing.
lines() { grep -c $'\r$' "$WORK/GPSD.000" 2>/dev/null || true; }
pass_over() { (($(lines) >= 7)) && [ -n "$(find "$WORK/GPSD.000" -not -newermt '-2 seconds')" ]; }
wait_until 30 "GPSD.000 never held 7 records and then stopped growing" pass_over
# gpsd going away is a vanished device: the program moves on to the next file.
stop_gpsfake
next_file() { [[ "$(screen_cells 2 27 8)" =~ ^GPSD\.00[1-9]$ ]]; }
wait_until 15 "no next file after gpsd went away" next_file
expect_pairs GPSD.000 "$WORK/pairs" || {
  od -c "$WORK/GPSD.000" >&2
  fail "GPSD.000 is not what the log's GLL/ZDA pairs give"
}
end_with_ctrl_z
echo "ok"
