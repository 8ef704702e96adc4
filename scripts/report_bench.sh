#!/usr/bin/env bash
# Times the survey report for a day at 10 fixes a second: 864,000 records in
# ten data files of an hour's rotation-sized parts (with their quality files),
# the fix going between RTK fixed, float and GPS, a tag every 1,000 records,
# made into HTML and into GPX by the built fixlog-export under /usr/bin/time -v.
# Prints the times, the peak memory and the report's size; the files stay in
# build/report-bench/. Usage: scripts/report_bench.sh [RECORDS]
set -euo pipefail
cd "$(dirname "$0")/.."
records=${1:-864000}
out=build/report-bench
rm -rf "$out"
mkdir -p "$out"
python3 - "$out" "$records" <<'PY'
import math, sys
out, records = sys.argv[1], int(sys.argv[2])
files = 10
per_file = (records + files - 1) // files
header = ("line,date,time,latitude,longitude,quality,status,mode,fix,satellites,hdop,pdop,"
          "vdop,altitude,geoid_separation,correction_age,station,sigma_latitude,"
          "sigma_longitude,sigma_altitude,tag,averaged,sd_north,sd_east\r\n")
qualities = "4444444444444444555551"
k = 0
for f in range(files):
    data = open(f"{out}/BENCH.{f:03d}", "w", newline="")
    quality = open(f"{out}/BENCH.{f:03d}.csv", "w", newline="")
    quality.write(header)
    line = 1
    if f == 0:
        data.write("Bench survey\r\n")
        line = 2
    for _ in range(per_file):
        if k >= records:
            break
        t = 36000 + k / 10  # UTC seconds of the day, 10 a second
        # A lawnmower pattern of 200 m lanes, 5 m apart, at 1 m/s.
        lane, along = divmod(k / 10, 200)
        north = lane * 5
        east = along if int(lane) % 2 == 0 else 200 - along
        lat = 48.39 + north / 111195
        lon = -123.46 + east / (111195 * math.cos(math.radians(48.39)))
        local = int(t - 8 * 3600) % 86400
        hms = f"{local // 3600:02d}{local // 60 % 60:02d}{local % 60:02d}"
        tag = f" P{k // 1000}" if k % 1000 == 500 else ""
        data.write(f"{lat:.5f} {lon:.5f} {hms}{tag}\r\n")
        q = qualities[(k // 50) % len(qualities)]
        utc = int(t)
        quality.write(f"{line},2026-12-23,{utc // 3600:02d}:{utc // 60 % 60:02d}:{utc % 60:02d}."
                      f"{int(round((t - utc) * 10))}0,{lat:.9f},{lon:.9f},{q},A,D,3,"
                      f"{12 + k % 5},0.{7 + k % 3},1.{3 + k % 4},1.1,12.3,-17.0,1.0,0001,"
                      f"0.01{k % 9},0.01{k % 7},0.03,{tag.strip()},,,\r\n")
        line += 1
        k += 1
PY
echo "fixlog-export of $records records (in $(du -sh "$out" | cut -f1) of files):"
# The report, and GPX for the readers and a writer every format shares.
for format in html gpx; do
  /usr/bin/time -v build/fixlog-export --format "$format" --date 2026-12-23 --hour-offset -8 \
    -o "$out/report.$format" "$out"/BENCH.[0-9][0-9][0-9] 2>"$out/time.$format" ||
    { cat "$out/time.$format"; exit 1; }
  echo "--format $format:"
  grep -E "Elapsed \(wall|Maximum resident" "$out/time.$format"
done
echo "report: $(stat -c %s "$out/report.html") bytes"
