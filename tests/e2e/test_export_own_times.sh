#!/usr/bin/env bash
# A 5 Hz receiver recorded and exported: every position group, the first
# line's two included, is a GPX track point with its own GLL's time to the
# fifth of a second, so GPSBabel's track filters keep every point
# (track,pack) and find the speed (track,speed); the quality file dates the
# survey even when the files are copied to another day.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_continuity.sh"
: "${FIXLOG_EXPORT:?FIXLOG_EXPORT must name the built fixlog-export}"

# Fix k at 10:00:00 + k/5 s UTC on 23 December 2026, 1 m further north each:
# 5 m/s.
python3 - <<'PY' | "$FIXLOG_SIM" --feed - --stdout --baud 0 >"$WORK/fast.nmea"
for k in range(60):
    tenths = 360000 + 2 * k
    hms = "%02d%02d%02d.%d0" % (tenths // 36000, tenths // 600 % 60, tenths // 10 % 60, tenths % 10)
    minutes = 23.5 + k / 1852.0 * 60 / 60  # one metre is 1/1852 of a minute of latitude
    lat = "48%08.5f" % minutes
    print("GPGGA,%s,%s,N,12327.86412,W,1,08,0.9,12.3,M,-17.0,M,," % (hms, lat))
    print("GPGLL,%s,N,12327.86412,W,%s,A,A" % (lat, hms))
    print("GPZDA,%s,23,12,2026,00,00" % hms)
PY

write_continuity_cfg 0 Y
write_dev "$WORK/gps"
start_replay "$WORK/fast.nmea"
start_terminal
run_fixlog
answer_questions 1 fast N ""
wait_for_lines FAST.000 20 30
send_keys C-z
status=$(wait_for_exit 10)
[ "$status" = 0 ] || fail "exit status $status"

groups=$(grep -o '[0-9]\.[0-9]\{3\} -[0-9 ]*[0-9]\.[0-9]\{3\} ' "$WORK/FAST.000" | wc -l)
head -n 1 "$WORK/FAST.000" | grep -q '^[0-9. -]* [0-9. -]* [0-9. -]* [0-9. -]* [0-9]\{6\}'$'\r''$' ||
  fail "the first line does not hold two groups: $(head -n 1 "$WORK/FAST.000")"
# Copied to another machine: the files' times say 2024.
touch -d "2024-03-04 12:00:00 UTC" "$WORK/FAST.000" "$WORK/FAST.000.csv"
"$FIXLOG_EXPORT" -o "$WORK/fast.gpx" "$WORK/FAST.000" 2>"$WORK/export.err" ||
  fail "fixlog-export: $(cat "$WORK/export.err")"
[ ! -s "$WORK/export.err" ] || fail "fixlog-export noted: $(cat "$WORK/export.err")"

python3 - "$WORK/fast.gpx" "$groups" <<'PY' || fail "the GPX track"
import sys, xml.etree.ElementTree as ET
ns = {"g": "http://www.topografix.com/GPX/1/1"}
points = ET.parse(sys.argv[1]).getroot().findall(".//g:trkpt", ns)
times = [p.find("g:time", ns).text for p in points]
if len(points) != int(sys.argv[2]):
    sys.exit("%d track points for %s groups" % (len(points), sys.argv[2]))
if not all(t.startswith("2026-12-23T10:00:") for t in times):
    sys.exit("times not on the receiver's date: %r" % times[:3])
seconds = [float(t[17:-1]) for t in times]
steps = {round(b - a, 3) for a, b in zip(seconds, seconds[1:])}
if steps != {0.2}:
    sys.exit("times not a fifth of a second apart: %r" % times[:6])
PY

rows=$(gpsbabel -t -i gpx -f "$WORK/fast.gpx" -x track,pack -x track,speed -o unicsv -F - |
  tail -n +2)
[ "$(wc -l <<<"$rows")" -eq "$groups" ] || fail "gpsbabel kept $(wc -l <<<"$rows") of $groups points"
python3 - <<PY || fail "gpsbabel's speeds"
import csv, io
rows = list(csv.DictReader(io.StringIO("""$(gpsbabel -t -i gpx -f "$WORK/fast.gpx" -x track,pack \
  -x track,speed -o unicsv -F -)""")))
speeds = [float(r["Speed"]) for r in rows[1:] if r.get("Speed")]
if len(speeds) < len(rows) - 1 or not all(3 < s < 7 for s in speeds):
    raise SystemExit("speeds %r" % speeds[:6])
PY
echo "ok: $groups points at 5 Hz"
