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

# decode_capture CAPTURE EPOCHS [CUT]: CAPTURE up to its GLL number EPOCHS + 1 (0: all of it),
# its bytes as stored and comments left out, in $WORK/NAME/capture.nmea, and gpsd's decoding of
# those bytes (gpsfake -1 -p on an OS-chosen port) in $WORK/NAME/gpsd.json. With CUT, the bytes
# begin with the tail of a sentence, as a port opened while the receiver talks reads first.
decode_capture() {
  local capture=$1 epochs=$2 dir port
  dir=$WORK/$(basename "$capture" .log)
  mkdir -p "$dir"
  python3 -c '
import sys
source, epochs, out = open(sys.argv[1], "rb"), int(sys.argv[2]), open(sys.argv[3], "wb")
if len(sys.argv) > 4:
    out.write(b"083,46*70\r\n")
glls = 0
for line in source:
    if line.startswith(b"#"):
        continue
    if b"GLL," in line:
        glls += 1
        if epochs and glls > epochs:
            break
    out.write(line)
' "$capture" "$epochs" "$dir/capture.nmea" ${3:+cut}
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
  # CAPTURE_SHARE: the least share of gpsd's fix epochs the records must hold (0.99).
  python3 "$CAPTURE_CHECK" "$source/gpsd.json" "$source/capture.nmea" -8 "$form" \
    ${CAPTURE_SHARE:+--share "$CAPTURE_SHARE"} "$dir"/CAP.[0-9]*
}

# records DIR: the data lines with a time field in DIR's data files.
capture_records() { cat "$1"/CAP.[0-9]* 2>/dev/null | grep -ac $'[0-9]\{6\}\r$' || true; }

# gll_less_captures: the captures of receivers that send no GLL (SOURCES.md's second table).
gll_less_captures() {
  awk -F'|' '/^## Receivers that send no GLL/ { on = 1 } on && $2 ~ /\.log/ { gsub(/ /, "", $2); print $2 }' \
    "$CAPTURES/SOURCES.md"
}

# check_gll_less PART PARTS: the PART-th of every PARTS captures of gll_less_captures (1 4: the
# first, fifth, ...), each replayed whole with the defaults (POSITION and TIME auto),
# paced in degrees and minutes and in bursts in decimal degrees, from a port opened in the
# middle of a sentence. Each run must agree with gpsd and hold at least 99 % of gpsd's fix
# epochs, with one device error (the replay's end) and one data file. Prints a line a run.
check_gll_less() {
  local part=$1 parts=$2 n=0 capture name run form pace dir out
  command -v gpsfake >/dev/null || fail "gpsfake (Debian package gpsd-clients) is not installed"
  [ -d "$CAPTURES" ] || fail "no captures at $CAPTURES"
  for capture in $(gll_less_captures); do
    n=$((n + 1))
    [ $(((n - 1) % parts + 1)) = "$part" ] || continue
    name=${capture%.log}
    decode_capture "$CAPTURES/$capture" 0 cut
    for run in N:paced Y:burst; do
      IFS=: read -r form pace <<<"$run"
      dir=$WORK/$name/$form-$pace-position-auto
      out=$(CAPTURE_SHARE=0.99 check_capture "$CAPTURES/$capture" "$form" "$pace" position "" auto) ||
        fail "$name ($form, $pace) disagrees with gpsd: $out"
      [ "$(grep -c device-error "$dir/FIXLOG.LOG")" = 1 ] ||
        fail "$name ($form, $pace): $(grep device-error "$dir/FIXLOG.LOG")"
      [ ! -e "$dir/CAP.001" ] || fail "$name ($form, $pace) started a second file"
      echo "$name $form $pace: $(head -1 <<<"$out"); $(grep -m1 ' sentences ' "$dir/FIXLOG.LOG" | cut -d' ' -f4-)"
    done
  done
}
