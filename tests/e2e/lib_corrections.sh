# shellcheck shell=bash
# shellcheck disable=SC2317 # the functions are called by the tests that source this file
# Helpers for the corrections tests, on top of lib.sh and lib_network.sh: an NTRIP caster on
# the loopback (RTKLIB's str2str serving the RTCM 3 stream that rtcm_feed.py writes, one
# epoch a second), and the quality file's fix qualities.

CASTER_PID=
FEED_PID=
CLEANUP_STEPS+=(stop_caster)
mkdir -p "$WORK/caster"  # the caster's own files: its log is not the program's

# start_caster PORT USER PASSWORD MOUNT: the caster, once it takes connections.
start_caster() {
  local port=$1 user=$2 password=$3 mount=$4 feed
  exec {feed}< <(exec python3 "$(dirname "${BASH_SOURCE[0]}")/rtcm_feed.py")
  FEED_PID=$!
  str2str -out "ntripc://$user:$password@:$port/$mount" <&"$feed" >>"$WORK/caster/str2str.log" 2>&1 &
  CASTER_PID=$!
  exec {feed}<&-
  wait_for_listener "$port" str2str
}

stop_caster() {
  local pid
  for pid in "$CASTER_PID" "$FEED_PID"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  CASTER_PID=
  FEED_PID=
}

# qualities FILE: the GGA fix quality of each row of a data file's quality file, one a line.
qualities() {
  [ -f "$WORK/$1.csv" ] || return 0
  awk -F, 'NR > 1 { print $6 }' "$WORK/$1.csv"
}
