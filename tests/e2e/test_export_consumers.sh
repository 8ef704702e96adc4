#!/usr/bin/env bash
# fixlog-export's files read back by the programs surveyors use: every line
# shape of the data files, files given out of order, an automatic name that
# gives the date, a night that passes midnight, the hour offset of FIXLOG.CFG.
source "$(dirname "$0")/lib.sh"
: "${FIXLOG_EXPORT:?FIXLOG_EXPORT must name the built fixlog-export}"
check="python3 $(dirname "$0")/export_check.py"

# Named on 25 December 1995 (day 359) at 23:5x; local time is UTC - 8.
write_standard_cfg "" 30 Y N 0 -8
name=35995235
printf '%s\r\n' "Harbour survey, night 1" \
  "4823.517 -12327.864 4823.601 -12327.800 23:55:01 START" \
  "48.39400 -123.46300 235502" \
  "4823.700 -12327.700 " \
  "" \
  "4823.800 -12327.600 235959" \
  "%180.00000 -123.46440 000001" \
  "4823.900 -12327.500 000003 BUOY 7" >"$WORK/$name.000"
printf '%s\r\n' "4824.000 -12327.400 4824.100 -12327.300 000010" \
  "- 512.250 -  836.500 000011" \
  "garbage on the line" >"$WORK/$name.001"
printf '%s\r\n' "4824.200 -12327.200 000020 Pier, \"old\"" >"$WORK/$name.1000"

python3 - "$WORK/expected.json" <<'PY'
import json, sys
def dm(text):  # ddmm.mmm or dddmm.mmm, as the recorder writes it
    value = float(text)
    return int(value // 100) + (value - 100 * int(value // 100)) / 60
def z(hms):
    return "1995-12-26T%s:%s:%sZ" % (hms[0:2], hms[2:4], hms[4:6])
points = [
    (dm("4823.517"), -dm("12327.864"), None),
    (dm("4823.601"), -dm("12327.800"), z("075501")),
    (48.394, -123.463, z("075502")),
    (dm("4823.700"), -dm("12327.700"), None),
    (dm("4823.800"), -dm("12327.600"), z("075959")),
    (dm("4823.900"), -dm("12327.500"), z("080003")),
    (dm("4824.000"), -dm("12327.400"), None),
    (dm("4824.100"), -dm("12327.300"), z("080010")),
    (-dm("512.250"), -dm("836.500"), z("080011")),
    (dm("4824.200"), -dm("12327.200"), z("080020")),
]
tags = [list(points[1]) + ["START"], list(points[5]) + ["BUOY 7"],
        list(points[9]) + ['Pier, "old"']]
json.dump({"points": points, "tags": tags}, open(sys.argv[1], "w"))
PY

files=("$WORK/$name.1000" "$WORK/$name.001" "$WORK/$name.000")
for format in gpx geojson kml csv svg; do
  "$FIXLOG_EXPORT" --format "$format" -o "$WORK/out.$format" "${files[@]}" 2>"$WORK/$format.err" ||
    fail "fixlog-export --format $format: $(cat "$WORK/$format.err")"
done
# Problems are reported with file and line, and nothing else is.
grep -q "$name.000:7: position \"%180.00000 -123.46440\" is wider than its mask" "$WORK/gpx.err" ||
  fail "no report of the too-wide value: $(cat "$WORK/gpx.err")"
grep -q "$name.001:3: not a record" "$WORK/gpx.err" || fail "no report of the garbage line"
# The three positions without a time are left out of the GPX and KML tracks,
# and a note says so; the other formats keep them quietly.
grep -q "note: 3 positions have no time and are left out of the track" "$WORK/gpx.err" ||
  fail "no note of the untimed positions: $(cat "$WORK/gpx.err")"
[ "$(wc -l <"$WORK/gpx.err")" -eq 3 ] || fail "unexpected reports: $(cat "$WORK/gpx.err")"
cmp -s <(grep -v "have no time" "$WORK/kml.err") <(grep -v "have no time" "$WORK/gpx.err") ||
  fail "KML reports differ: $(cat "$WORK/kml.err")"
for format in geojson csv svg; do
  grep -q "no time" "$WORK/$format.err" && fail "$format notes untimed positions"
done
grep -q '<desc>Harbour survey, night 1</desc>' "$WORK/out.gpx" || fail "no header in the GPX"

$check consumers "$WORK/expected.json" "$WORK" || fail "a reader disagrees"

# CSV: a header row and a row per position, the tag quoted by RFC 4180, the
# segment last.
[ "$(wc -l <"$WORK/out.csv")" -eq 11 ] || fail "CSV rows: $(cat "$WORK/out.csv")"
# Its own file makes the fourth segment (pause, file .001, file .1000).
expected_row=$'35995235.1000,1,48.4033333,-123.4533333,1995-12-26T00:00:20-08:00,1995-12-26T08:00:20Z,"Pier, ""old""",4\r'
[ "$(tail -n 1 "$WORK/out.csv")" = "$expected_row" ] || fail "last CSV row: $(tail -n 1 "$WORK/out.csv")"

# No automatic name and no --date: the date comes from the file's last change
# (on the recorder's clock, UTC - 8: 03:00 on 2 March is 19:00 on 1 March), and
# a note says so; --hour-offset overrides FIXLOG.CFG.
printf '%s\r\n' "4823.517 -12327.864 183000" >"$WORK/HARBOUR.000"
touch -d "2024-03-02 03:00:00 UTC" "$WORK/HARBOUR.000"
"$FIXLOG_EXPORT" -f csv "$WORK/HARBOUR.000" >"$WORK/dated.csv" 2>"$WORK/dated.err" || fail "HARBOUR.000"
grep -q "warning: .*modification time (2024-03-01)" "$WORK/dated.err" || fail "no warning of the date: $(cat "$WORK/dated.err")"
grep -q ",2024-03-01T18:30:00-08:00,2024-03-02T02:30:00Z," "$WORK/dated.csv" || fail "$(cat "$WORK/dated.csv")"
"$FIXLOG_EXPORT" -f csv --hour-offset 2 --date 2024-03-01 "$WORK/HARBOUR.000" 2>"$WORK/dated.err" |
  grep -q ",2024-03-01T18:30:00+02:00,2024-03-01T16:30:00Z," || fail "--hour-offset 2 not used"
[ ! -s "$WORK/dated.err" ] || fail "notes despite --date: $(cat "$WORK/dated.err")"

# A recording copied to another machine (its files touched to another day):
# the quality rows' receiver date wins over the files' times, quietly, and
# each position takes its row's own time, fraction and all.
printf '%s\r\n' "4823.517 -12327.864 4823.601 -12327.864 103000" >"$WORK/COPIED.000"
printf '%s\r\n' "line,date,time,latitude,longitude,quality,status,mode,fix,satellites,hdop,pdop,vdop,altitude,geoid_separation,correction_age,station,sigma_latitude,sigma_longitude,sigma_altitude,tag,averaged,sd_north,sd_east" \
  "1,1995-12-21,18:29:59.8,48.391950000,-123.464400000,,A,A,,,,,,,,,,,,,,,," \
  "1,1995-12-21,18:30:00.2,48.393350000,-123.464400000,,A,A,,,,,,,,,,,,,,,," >"$WORK/COPIED.000.csv"
touch -d "2024-03-04 12:00:00 UTC" "$WORK/COPIED.000" "$WORK/COPIED.000.csv"
"$FIXLOG_EXPORT" -f csv "$WORK/COPIED.000" >"$WORK/copied.csv" 2>"$WORK/copied.err" || fail "COPIED.000"
[ ! -s "$WORK/copied.err" ] || fail "notes despite the quality rows: $(cat "$WORK/copied.err")"
grep -q ",1995-12-21T10:29:59.8-08:00,1995-12-21T18:29:59.8Z," "$WORK/copied.csv" ||
  fail "the first group's own time: $(cat "$WORK/copied.csv")"
grep -q ",1995-12-21T10:30:00.2-08:00,1995-12-21T18:30:00.2Z," "$WORK/copied.csv" ||
  fail "the second group's own time: $(cat "$WORK/copied.csv")"

# The picture, rendered by librsvg, and the PNG fixlog-export makes itself.
rsvg-convert --format png --output "$WORK/rendered.png" "$WORK/out.svg" ||
  fail "rsvg-convert could not render the SVG"
$check picture "$WORK/out.svg" "$WORK/rendered.png" || fail "the rendered track"
"$FIXLOG_EXPORT" --format png "${files[@]}" >"$WORK/out.png" 2>/dev/null || fail "--format png"
$check picture "$WORK/out.svg" "$WORK/out.png" || fail "the PNG of --format png"
echo "ok"
