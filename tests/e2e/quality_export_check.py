"""Checks fixlog-export's use of the quality file with GPSBabel and GDAL.

  quality_export_check.py LOG.nmea DIR MIN_POINTS
      LOG.nmea is what the receiver sent; DIR holds out.gpx, out.geojson,
      out.csv and fixed.gpx (exported with --min-fix fixed). GDAL reads the GPX
      track points and the GeoJSON; GPSBabel reads the GPX. Every exported
      position must agree with a GLL the receiver sent to 1e-9 degrees, and
      its ele, fix, sat, hdop, vdop, pdop, ageofdgpsdata and dgpsid with that
      epoch's GGA and GSA; fixed.gpx holds only RTK fixed points.
"""
import csv
import io
import json
import subprocess
import sys
from decimal import Decimal

FIX_OF_QUALITY = {"1": "3d", "2": "dgps", "4": "dgps", "5": "dgps"}


def degrees(field, letter):
    point = field.index(".")
    value = Decimal(field[: point - 2]) + Decimal(field[point - 2 :]) / 60
    return -value if letter in "SW" else value


def epochs(log):
    """GGA and GSA of each position, by the GLL's (latitude, longitude)."""
    by_position, gga, gsa = {}, None, None
    for line in open(log, encoding="ascii"):
        f = line.strip().split("*")[0].split(",")
        if f[0].endswith("GGA"):
            gga, gsa = f, None
        elif f[0].endswith("GSA"):
            gsa = f
        elif f[0].endswith("GLL") and f[1]:
            by_position[(degrees(f[1], f[2]), degrees(f[3], f[4]))] = (gga, gsa)
    # GSA follows GLL in the simulator's epoch: find it again by the GGA.
    gsa_of = {}
    current = None
    for line in open(log, encoding="ascii"):
        f = line.strip().split("*")[0].split(",")
        if f[0].endswith("GGA"):
            current = f[1]
        elif f[0].endswith("GSA"):
            gsa_of[current] = f
    return {k: (g, gsa_of.get(g[1])) for k, (g, _) in by_position.items()}


def sent_epoch(sent, lat, lon):
    for (a, b), value in sent.items():
        if abs(Decimal(str(lat)) - a) <= Decimal("1e-9") and abs(Decimal(str(lon)) - b) <= Decimal("1e-9"):
            return value
    return None


def gdal_points(path, layer=None):
    command = ["ogr2ogr", "-f", "GeoJSON", "/vsistdout/", path] + ([layer] if layer else [])
    data = json.loads(subprocess.run(command, check=True, capture_output=True, text=True).stdout)
    return [f for f in data["features"] if f["geometry"] and f["geometry"]["type"] == "Point"]


def main(log, directory, min_points):
    sent = epochs(log)
    problems = []
    points = gdal_points(f"{directory}/out.gpx", "track_points")
    # GDAL rounds coordinates it writes as GeoJSON: take them from the GPX text itself.
    gpx = open(f"{directory}/out.gpx", encoding="utf-8").read()
    coordinates = [(Decimal(a), Decimal(b)) for a, b in
                   __import__("re").findall(r'<trkpt lat="([-0-9.]+)" lon="([-0-9.]+)"', gpx)]
    if len(coordinates) != len(points) or len(points) < int(min_points):
        problems.append(f"{len(points)} track points read by GDAL, {len(coordinates)} in the GPX")
    timed = 0
    for feature, (lat, lon) in zip(points, coordinates):
        epoch = sent_epoch(sent, lat, lon)
        if epoch is None:
            problems.append(f"{lat} {lon}: no position the receiver sent")
            continue
        p = feature["properties"]
        if p.get("time") is None:
            continue
        timed += 1
        gga, gsa = epoch
        expected = {"ele": float(gga[9]), "sat": int(gga[7]), "fix": FIX_OF_QUALITY[gga[6]],
                    "hdop": float(gsa[16]), "pdop": float(gsa[15]), "vdop": float(gsa[17]),
                    "geoidheight": float(gga[11])}
        if gga[13]:
            expected["ageofdgpsdata"] = float(gga[13])
            expected["dgpsid"] = int(gga[14])
        for key, value in expected.items():
            got = p.get(key)
            if got is None or (str(got) != str(value) and abs(float(got) - float(value)) > 1e-6):
                problems.append(f"{lat} {lon} {key}: GDAL read {got}, the receiver sent {value}")
    if timed < int(min_points):
        problems.append(f"only {timed} timed points")

    babel = subprocess.run(["gpsbabel", "-t", "-i", "gpx", "-f", f"{directory}/out.gpx", "-o",
                            "unicsv,utc=0", "-F", "-"], check=True, capture_output=True, text=True)
    rows = list(csv.DictReader(io.StringIO(babel.stdout)))
    with_fix = [r for r in rows if r.get("FIX") and r.get("Satellites") and r.get("HDOP")]
    if len(with_fix) < timed:
        problems.append(f"GPSBabel read fix, satellites and HDOP of {len(with_fix)} points, not {timed}")

    # The track's vertices carry each field in an array beside coordTimes.
    collection = json.load(open(f"{directory}/out.geojson", encoding="utf-8"))
    for feature in collection["features"]:
        if feature["geometry"]["type"] == "LineString":
            props, vertices = feature["properties"], feature["geometry"]["coordinates"]
            if len(props.get("hdop", [])) != len(vertices):
                problems.append("the GeoJSON track has no hdop a vertex")
            for (lon, lat), sats in zip(vertices, props.get("satellites", [])):
                epoch = sent_epoch(sent, lat, lon)
                if sats is not None and (epoch is None or int(epoch[0][7]) != sats):
                    problems.append(f"GeoJSON vertex {lat} {lon}: {sats} satellites")
    for feature in gdal_points(f"{directory}/out.geojson"):
        p = feature["properties"]
        if p.get("tag") and p.get("quality") is None:
            problems.append(f"GeoJSON point {p.get('tag')} has no quality properties")
    table = list(csv.DictReader(open(f"{directory}/out.csv", encoding="utf-8", newline="")))
    if not any(r.get("hdop") for r in table) or "sigma_latitude" not in table[0]:
        problems.append("the CSV has no quality columns")
    for r in table:
        if r["utc_time"] and sent_epoch(sent, Decimal(r["latitude"]), Decimal(r["longitude"])) is None:
            problems.append(f"CSV line {r['line']}: {r['latitude']} {r['longitude']} was not sent")

    fixed = gdal_points(f"{directory}/fixed.gpx", "track_points")
    if not fixed or any(f["properties"].get("fix") != "dgps" for f in fixed):
        problems.append("--min-fix fixed kept points that are not RTK fixed, or none")
    if len(fixed) >= len(points):
        problems.append("--min-fix fixed left every point in")
    if problems:
        print("\n".join(problems[:20]), file=sys.stderr)
        return 1
    print(f"{timed} points agree")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
