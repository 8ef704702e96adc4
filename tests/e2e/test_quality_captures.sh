#!/usr/bin/env bash
# Real receivers' captures (tests/e2e/captures/SOURCES.md) replayed into FIXLOG: every
# quality row agrees with gpsd's own decoding of the same capture where both have the
# field, and every position is one the receiver sent, to the digit.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_network.sh"

command -v gpsfake >/dev/null || fail "gpsfake (Debian package gpsd-clients) is not installed"
# The captures (tests/e2e/captures/SOURCES.md); FIXLOG_CAPTURES may name another copy.
CAPTURES=${FIXLOG_CAPTURES:-$(dirname "$0")/captures}
[ -d "$CAPTURES" ] || fail "no captures directory $CAPTURES"

write_standard_cfg "" 0
start_terminal

# check_capture NAME BASE ROWS: replays the capture, records it with an interval of 1 into
# BASE.000, and checks at least ROWS rows against gpsd's decoding.
check_capture() {
  local name=$1 base=$2 rows=$3 nmea=$WORK/$1.nmea
  grep -av '^#' "$CAPTURES/$name.log" >"$nmea"
  TMPDIR=$WORK timeout 120 gpsfake -1 -p -q -P "$(free_port)" -c 0.005 "$nmea" \
    >"$WORK/$name.json" 2>>"$WORK/gpsfake.log" || fail "gpsfake could not decode $name"
  write_dev "$WORK/gps"
  start_sim --baud 0 --rate 25 --wait-open --replay "$nmea"
  start_recording 1 "$base" Y ""
  # The replay's end is a vanished device: recording moves on to the next file.
  # Row 2 names it; its attempt writes nothing while the device is gone, so leaves no file.
  next_file() { [[ "$(screen_cells 2 27 $((${#base} + 4)))" =~ ^$base\.00[1-9]$ ]]; }
  wait_until 60 "the replay of $name never ended" next_file
  send_keys C-z
  [ "$(wait_for_exit 15)" = 0 ] || fail "exit status after Ctrl+Z"
  unplug
  [ -s "$WORK/$base.000.csv" ] || fail "no quality file beside $base.000"
  python3 "$(dirname "$0")/quality_check.py" "$WORK/$base.000.csv" "$WORK/$name.json" "$nmea" \
    "$rows" || fail "$name: quality rows disagree with gpsd"
  send_keys "clear" Enter
}

# DGPS with seven decimals of minutes and GST; GN talker, CR LF; a Septentrio with GST.
check_capture skytraq-dgps SKYTRAQ 50
check_capture ublox-zed-f9p-nmea ZEDF9P 15
check_capture polarx2 POLARX 3
echo "ok"
