#!/usr/bin/env bash
# Real receivers as they talk: the first epochs of a few captures (u-blox with RMC before
# GLL and UBX frames mixed in, LF-only line ends, cold starts with invalid GLLs and empty
# times), replayed paced and in bursts in both output forms. Every record must lie where
# gpsd puts the fix at the time written; invalid fixes and empty times write nothing.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_captures.sh"

command -v gpsfake >/dev/null || fail "gpsfake (Debian package gpsd-clients) is not installed"
[ -d "$CAPTURES" ] || fail "no captures at $CAPTURES"

# capture, GLLs replayed (0: all), records at least (ublox8 holds 5 GLLs, telit starts
# with 37 of a cold start)
for entry in neo-m8n:12:8 ublox8-uniqid-monhw:0:3 humminbird-M37:12:4 telit-he910:45:5; do
  IFS=: read -r capture epochs least <<<"$entry"
  decode_capture "$CAPTURES/$capture.log" "$epochs"
  # Each capture once paced in degrees and minutes, once in bursts in decimal degrees.
  for run_kind in N:paced Y:burst; do
    IFS=: read -r form pace <<<"$run_kind"
    run=$WORK/$capture/$form-$pace-position
    out=$(check_capture "$CAPTURES/$capture.log" "$form" "$pace") ||
      fail "$capture ($form, $pace) disagrees with gpsd: $out"
    n=$(capture_records "$run")
    ((n >= least)) || fail "$capture ($form, $pace) gave $n records: $out"
    # One data file and one device error, the replay's end: no empty time, binary
    # frame or Ctrl+Z inside one was taken for a fault.
    [ "$(grep -c device-error "$run/FIXLOG.LOG")" = 1 ] ||
      fail "$capture ($form, $pace): $(grep device-error "$run/FIXLOG.LOG")"
    [ ! -e "$run/CAP.001" ] || fail "$capture ($form, $pace) started a second file"
  done
done

# The old stamp puts a moving boat's positions at the time of the time sentence that
# completes the line, a second or two late, where gpsd does not.
if out=$(check_capture "$CAPTURES/humminbird-M37.log" Y burst sentence); then
  fail "STAMP = sentence agreed with gpsd: $out"
fi
echo "ok"
