#!/usr/bin/env bash
# A survey recorded from fixlog-sim and exported: a loop round a harbour with a
# tag, a pause and a Ctrl+X; every record and the tag come out of fixlog-export
# at the positions and times the receiver sent, as GPSBabel and GDAL read them.
# With FIXLOG_DEMO_SVG set, the picture of the survey is also copied there.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_continuity.sh"
: "${FIXLOG_EXPORT:?FIXLOG_EXPORT must name the built fixlog-export}"
check="python3 $(dirname "$0")/export_check.py"

# The receiver's log: fix k at 10:00:00 + k s UTC on 23 December 2026, on a
# figure of eight some 500 m across; fixes.json keeps what each fix sent.
python3 - "$WORK/fixes.json" <<'PY' | "$FIXLOG_SIM" --feed - --stdout --baud 0 >"$WORK/survey.nmea"
import json, math, sys
def dm(degrees, width):
    whole = int(degrees)
    return "%0*d%06.3f" % (width, whole, (degrees - whole) * 60)
fixes = []
for k in range(900):
    t = 2 * math.pi * k / 50
    north, east = 120 * math.sin(2 * t), 250 * math.sin(t)
    lat = 48.39195 + north / 111195
    lon = -(123.4644 + east / (111195 * math.cos(math.radians(48.39))))
    lat_text, lon_text = dm(lat, 2), dm(-lon, 3)
    second = 36000 + k
    hms = "%02d%02d%02d" % (second // 3600, second // 60 % 60, second % 60)
    # Sentence bodies: the simulator adds "$", the checksum and the line end.
    print("GPGGA,%s.00,%s,N,%s,W,1,08,0.9,12.3,M,-17.0,M,," % (hms, lat_text, lon_text))
    print("GPGLL,%s,N,%s,W,%s.00,A,A" % (lat_text, lon_text, hms))
    print("GPZDA,%s.00,23,12,2026,00,00" % hms)
    fixes.append({"lat": lat_text, "lon": lon_text, "utc": hms})
json.dump(fixes, open(sys.argv[1], "w"))
PY

write_continuity_cfg 0 Y # local time = UTC - 8, read back from here by fixlog-export
write_dev "$WORK/gps"
start_replay "$WORK/survey.nmea"
start_terminal
run_fixlog
answer_questions 1 survey N "Harbour loop"
wait_for_lines SURVEY.000 6 20
send_text "BUOY 7"
send_keys Enter
wait_for_file SURVEY.000 "BUOY 7" 10
wait_for_lines SURVEY.000 12 20
send_keys C-p
wait_for "Paused" 5
# The pause lasts until the receiver's next fix has come to the closed port.
wait_until 10 "fixlog kept the port open in the pause" port_closed
wait_until 10 "no fix came to the port in the pause" port_holds 1
send_keys C-p
wait_for_lines SURVEY.000 18 20
send_keys C-x
wait_for_lines SURVEY.000 40 30
send_keys C-z
status=$(wait_for_exit 10)
[ "$status" = 0 ] || fail "exit status $status"

# What the data file holds, traced back to the fixes the receiver sent: each
# position group is a fix's position, each time a fix's local time.
python3 - "$WORK/SURVEY.000" "$WORK/fixes.json" "$WORK/expected.json" <<'PY' ||
import json, re, sys
data, fixes, out = open(sys.argv[1], "rb").read().decode("ascii"), json.load(open(sys.argv[2])), sys.argv[3]
by_position = {}
for k, f in enumerate(fixes):
    by_position.setdefault((f["lat"], f["lon"]), []).append(k)
last_k = -1  # the figure of eight comes round again: each group is the next fix at its place
by_local = {"%02d%s" % ((int(f["utc"][:2]) - 8) % 24, f["utc"][2:]): f for f in fixes}
def degrees(text, width):
    return int(text[:width]) + float(text[width:]) / 60
lines = data.split("\r\n")
if lines[0] != "Harbour loop" or lines[-1] != "":
    sys.exit("header or last line end missing")
points, tags, records, pauses = [], [], 0, 0
for number, line in enumerate(lines[1:-1], 2):
    if line == "":
        pauses += 1
        continue
    sent = []
    while True:
        m = re.match(r"(\d{4}\.\d{3}) -(\d{5}\.\d{3}) ?", line)
        if not m:
            break
        later = [k for k in by_position.get((m.group(1), m.group(2)), []) if k > last_k]
        if not later:
            sys.exit("line %d: %s %s was never sent" % (number, m.group(1), m.group(2)))
        last_k = later[0]
        sent.append(fixes[last_k])
        line = line[m.end():]
    if sent and not line:
        pauses += 1  # paused between the position and its time
    m = re.match(r"(\d\d):?(\d\d):?(\d\d)(?: (.*))?$", line)
    if line and not m:
        sys.exit("line %d: %r after the positions" % (number, line))
    fix = by_local.get("".join(m.groups()[:3])) if m else None
    if m and fix is None:
        sys.exit("line %d: local time %s was never sent" % (number, line))
    # Each group's quality row gives it the time of its own fix, the earlier
    # groups of a line included.
    for f in sent:
        utc = "2026-12-23T%s:%s:%sZ" % (f["utc"][:2], f["utc"][2:4], f["utc"][4:])
        points.append([degrees(f["lat"], 2), -degrees(f["lon"], 3), utc])
    if sent and fix:
        records += 1
    if m and m.group(4):
        tags.append(points[-1] + [m.group(4)])
if records < 30:
    sys.exit("only %d records" % records)
if pauses != 1 or [t[3] for t in tags] != ["BUOY 7"]:
    sys.exit("%d pauses, tags %r" % (pauses, [t[3] for t in tags]))
json.dump({"points": points, "tags": tags}, open(out, "w"))
print("recorded: %d records, %d positions, a pause, tag BUOY 7" % (records, len(points)))
PY
  fail "the data file does not trace back to the fixes sent"

for format in gpx geojson kml svg; do
  "$FIXLOG_EXPORT" --format "$format" --date 2026-12-23 -o "$WORK/out.$format" "$WORK"/SURVEY.[0-9][0-9][0-9] \
    2>"$WORK/$format.err" || fail "fixlog-export --format $format: $(cat "$WORK/$format.err")"
  # Only the note of the positions a track leaves out for want of a time.
  reports=$(grep -v "positions\? ha[sv]e\? no time and \(is\|are\) left out of the track" \
    "$WORK/$format.err" || true)
  [ -z "$reports" ] || fail "fixlog-export reported: $reports"
done
$check consumers "$WORK/expected.json" "$WORK" || fail "the export differs from what was sent"
# The pause broke the track.
(($(grep -c '<trkseg>' "$WORK/out.gpx") >= 2)) || fail "no new segment after the pause"
rsvg-convert --format png --output "$WORK/out.png" "$WORK/out.svg" || fail "rsvg-convert"
$check picture "$WORK/out.svg" "$WORK/out.png" || fail "the picture"
if [ -n "${FIXLOG_DEMO_SVG:-}" ]; then cp "$WORK/out.svg" "$FIXLOG_DEMO_SVG"; fi
echo "ok"
