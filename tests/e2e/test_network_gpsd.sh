#!/usr/bin/env bash
# A receiver behind gpsd: gpsfake replays a small log made by fixlog-sim through a real gpsd
# on its own loopback port, COM1 is gpsd://127.0.0.1:PORT, and the data file holds exactly
# what the log's GLL/ZDA pairs give; gpsd's own JSON lines are dropped.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_recording.sh"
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
for question in '^Enter sampling frequency:' '^Enter file to store data:' \
  '^Output in decimal degrees \(Y/N\):'; do
  wait_for "$question" 15
  case $question in
    *sampling*) answer 1 ;;
    *file*) answer gpsd ;;
    *) answer n ;;
  esac
done
wait_for '^Enter header info below:' 5

# One pass of the log (-1), a sentence every 0.1 s, through gpsd on a loopback port of its
# own. gpsfake starts feeding as soon as gpsd is up, so the last answer opens the port then.
start_gpsfake "$port" "$WORK/fixes.nmea" -1 -c 0.1
answer ""
wait_for "^COM1: 4800,N,8,1,ASC" 10
# The pass is over once the file stops growing.
lines() { grep -c $'\r$' "$WORK/GPSD.000" 2>/dev/null || true; }
deadline=$((SECONDS + 30))
until (($(lines) >= 7)) && [ -n "$(find "$WORK/GPSD.000" -not -newermt '-2 seconds')" ]; do
  ((SECONDS < deadline)) || fail "GPSD.000 holds only $(lines) records"
  sleep 0.3
done
# gpsd going away is a vanished device: the program moves on to the next file.
stop_gpsfake
deadline=$((SECONDS + 15))
until [ -e "$WORK/GPSD.001" ]; do
  ((SECONDS < deadline)) || fail "no GPSD.001 after gpsd went away"
  sleep 0.2
done
expect_pairs GPSD.000 "$WORK/pairs" || {
  od -c "$WORK/GPSD.000" >&2
  fail "GPSD.000 is not what the log's GLL/ZDA pairs give"
}
send_keys C-z
deadline=$((SECONDS + 10))
while [ ! -s "$WORK/status" ] && ((SECONDS < deadline)); do
  sleep 0.3
  send_keys C-z
done
[ "$(cat "$WORK/status" 2>/dev/null)" = 0 ] || fail "fixlog did not end with status 0"
echo "ok"
