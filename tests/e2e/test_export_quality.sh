#!/usr/bin/env bash
# A receiver that sends seven decimals of minutes, a changing fix quality, GSA and GST:
# fixlog-export takes every digit and the fix fields from the quality file, and GPSBabel
# and GDAL read them back; --min-fix keeps only the RTK fixed records.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_network.sh"

make_sim_log "$WORK/fixes.nmea" 24 --quality 1,2,5,4 --gst --decimals 7 --start 18:45:00 \
  --date 21-12-1995
write_standard_cfg "" 0
write_dev "$WORK/gps"
start_terminal
start_sim --baud 0 --rate 20 --wait-open --replay "$WORK/fixes.nmea"
start_recording 1 QEXPORT Y ""
# The replay's end is a vanished device: recording moves on to the next file.
# Row 2 names it; its attempt writes nothing while the device is gone, so leaves no file.
next_file() { [[ "$(screen_cells 2 27 11)" =~ ^QEXPORT\.00[1-9]$ ]]; }
wait_until 30 "the replay never ended" next_file
send_keys C-z
[ "$(wait_for_exit 15)" = 0 ] || fail "exit status after Ctrl+Z"

for format in gpx geojson csv; do
  "$FIXLOG_EXPORT" --format "$format" --date 1995-12-21 --hour-offset -8 -o "$WORK/out.$format" \
    "$WORK"/QEXPORT.* 2>"$WORK/export.err" || fail "fixlog-export $format: $(cat "$WORK/export.err")"
done
"$FIXLOG_EXPORT" --format gpx --date 1995-12-21 --hour-offset -8 --min-fix fixed \
  -o "$WORK/fixed.gpx" "$WORK/QEXPORT.000" || fail "fixlog-export --min-fix fixed failed"
python3 "$(dirname "$0")/quality_export_check.py" "$WORK/fixes.nmea" "$WORK" 15 ||
  fail "the exported quality fields are not what the receiver sent"
echo "ok"
