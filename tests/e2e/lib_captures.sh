# shellcheck shell=bash
# Real receivers' captures (tests/e2e/captures, or FIXLOG_CAPTURES) replayed through
# fixlog-sim into a headless fixlog, each record checked against gpsd's decoding of the
# same bytes. Sourced after lib.sh, by the e2e test and by scripts/check_captures.sh.

CAPTURES=${FIXLOG_CAPTURES:-$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/captures}
CAPTURE_CHECK=$(dirname "${BASH_SOURCE[0]}")/capture_check.py

# capture_time CAPTURE: ZDA or RMC, the time sentence SOURCES.md gives for a capture with GLL;
# nothing for one without.
capture_time() {
  awk -F'|' -v f="$(basename "$1")" '{ gsub(/ /, "", $2) } $2 == f { gsub(/ /, "", $9); print $9 }' \
    "$CAPTURES/SOURCES.md" | grep -xE 'ZDA|RMC' || true
}

# decode_capture CAPTURE EPOCHS: CAPTURE up to its GLL number EPOCHS + 1 (0: all of it), its
# bytes as stored and comments left out, in $WORK/NAME/capture.nmea, and gpsd's decoding of
# those bytes (gpsfake -1 -p on an OS-chosen port) in $WORK/NAME/gpsd.json.
decode_capture() {
  local capture=$1 epochs=$2 dir port
  dir=$WORK/$(basename "$capture" .log)
  mkdir -p "$dir"
  python3 -c '
import sys
source, epochs, out = open(sys.argv[1], "rb"), int(sys.argv[2]), open(sys.argv[3], "wb")
glls = 0
for line in source:
    if line.startswith(b"#"):
        continue
    if b"GLL," in line:
        glls += 1
        if epochs and glls > epochs:
            break
    out.write(line)
' "$capture" "$epochs" "$dir/capture.nmea"
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  TMPDIR=$dir timeout 600 gpsfake -1 -p -c 0.005 -P "$port" "$dir/capture.nmea" \
    >"$dir/gpsd.json" 2>"$dir/gpsfake.log" || true
}

# check_capture CAPTURE FORM PACE [STAMP [SETTINGS TAG]]: the decoded capture's bytes through
# fixlog-sim to fixlog (decimal degrees when FORM is Y; PACE paced: at 38400 bit/s, or burst:
# an epoch in one write; STAMP position or sentence), hour offset -8, with the time sentence
# SOURCES.md names or, when given, the FIXLOG.DEV lines SETTINGS ("" for the defaults).
# Prints the checker's summary and disagreements and returns its status; the records land in
# $WORK/NAME/FORM-PACE-STAMP[-TAG]/CAP.*.
check_capture() {
  local capture=$1 form=$2 pace=$3 stamp=${4:-position} source dir time item settings
  source=$WORK/$(basename "$capture" .log)
  dir=$source/$form-$pace-$stamp${6:+-$6}
  mkdir -p "$dir"
  time=$(capture_time "$capture")
  settings=${time:+TIME = $time}
  (($# >= 5)) && settings=$5
  printf 'COM1 = %s\nCLOCK = program\nSOUND = off\nSTAMP = %s\n%s\n' \
    "$dir/gps" "$stamp" "$settings" >"$dir/FIXLOG.DEV"
  # Rotation off, no recovery (the replay's end is a device error that ends the run).
  : >"$dir/FIXLOG.CFG"
  for item in "FIXLOG 3.5" "reserved" "" "reserved" "COM1" "serial port" "" "extra options" \
    "4800" "speed" "0" "interval mode" "0" "rotation minutes" "N" "auto recover" \
    "N" "sound" "0" "nmea mode" "-8" "hour offset"; do
    printf '%s\r\n' "$item" >>"$dir/FIXLOG.CFG"
  done

  local pacing=(--baud 38400 --rate 50)
  [ "$pace" = burst ] && pacing=(--burst --rate 50)
  "$FIXLOG_SIM" --replay "$source/capture.nmea" --stored --wait-open "${pacing[@]}" "$dir/gps" \
    >>"$dir/sim.log" 2>&1 &
  SIM_PIDS+=($!)
  wait_until 5 "fixlog-sim did not create $dir/gps" test -e "$dir/gps"
  # Unattended: the answers as options, no keyboard.
  (cd "$dir" && timeout 600 "$FIXLOG_BIN" --interval 1 --file CAP --decimal "$form" --header "" \
    </dev/null >/dev/null 2>"$dir/fixlog.err") || true
  unplug
  python3 "$CAPTURE_CHECK" "$source/gpsd.json" "$source/capture.nmea" -8 "$form" "$dir"/CAP.[0-9]*
}

# records DIR: the data lines with a time field in DIR's data files.
capture_records() { cat "$1"/CAP.[0-9]* 2>/dev/null | grep -ac $'[0-9]\{6\}\r$' || true; }
