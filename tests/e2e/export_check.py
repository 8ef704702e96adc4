"""Checks fixlog-export's files with the programs that will read them.

  export_check.py consumers EXPECTED.json DIR
      DIR holds out.gpx, out.geojson, out.kml (and out.csv); EXPECTED.json
      {"points": [[lat, lon, utc or null], ...], "tags": [[lat, lon, utc, name], ...]}
      in recording order. GPSBabel and GDAL read each file back; every point,
      time and tag must come out, coordinates within 1e-6 degrees. The GPX and
      KML tracks hold the timed points only, each with its time; GPSBabel's
      track filters (merge, pack, split), which need a time on every point,
      must take the GPX.
  export_check.py picture SVG PNG
      The PNG rsvg-convert made of the SVG shows the track: a drawn pixel at
      every vertex of every segment and at every tag dot, a white background.
"""
import csv
import io
import json
import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET
import zlib

TOLERANCE = 1e-6
PAIR = re.compile(r"(-?\d+(?:\.\d+)?) (-?\d+(?:\.\d+)?)")


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def run(argv):
    done = subprocess.run(argv, capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        fail("%s ended with %d: %s" % (" ".join(argv), done.returncode, done.stderr))
    return done.stdout


def same_place(what, got, want):
    if abs(got[0] - want[0]) > TOLERANCE or abs(got[1] - want[1]) > TOLERANCE:
        fail("%s: %r is not %r" % (what, got, want))


def instant(utc):
    """An ISO 8601 UTC time with its fraction's trailing zeros dropped: the
    receiver's 10:00:16.00 is the instant 10:00:16."""
    if utc is None:
        return None
    return re.sub(r"(\.\d*?)0+Z$", r"\1Z", utc).replace(".Z", "Z")


def same_points(what, got, want):
    """got, want: lists of (lat, lon, utc-or-None) in order."""
    if len(got) != len(want):
        fail("%s: %d points, expected %d" % (what, len(got), len(want)))
    for i, (g, w) in enumerate(zip(got, want)):
        same_place("%s point %d" % (what, i + 1), g[:2], w[:2])
        if instant(g[2]) != instant(w[2]):
            fail("%s point %d: time %r, expected %r" % (what, i + 1, g[2], w[2]))


def gdal_time(text):
    # "2024/01/02 10:45:01+00" -> "2024-01-02T10:45:01Z"
    m = re.match(r"(\d{4})/(\d\d)/(\d\d) (\d\d:\d\d:\d\d(?:\.\d+)?)\+00$", text.strip())
    if not m:
        fail("GDAL time %r" % text)
    return "%s-%s-%sT%sZ" % m.groups()


def ogr_features(argv):
    """Features of ogrinfo's listing: dicts of fields and the geometry's points."""
    features, current = [], None
    for line in run(argv).splitlines():
        if line.startswith("OGRFeature("):
            current = {"fields": {}, "points": [], "kind": None}
            features.append(current)
        elif current is not None and line.startswith("  "):
            m = re.match(r"  (\w+) \([^)]*\) = (.*)$", line)
            if m:
                current["fields"][m.group(1)] = m.group(2)
            elif re.match(r"  [A-Z]+( Z)? ?\(", line):  # LIBKML's tracks carry Z
                current["kind"] = line.split("(")[0].strip().removesuffix(" Z")
                current["points"] = [(float(b), float(a)) for a, b in PAIR.findall(line)]
    return features


def check_gpsbabel_filters(gpx, points):
    for action in ("merge", "pack", "split"):
        rows = list(csv.DictReader(io.StringIO(run(["gpsbabel", "-t", "-i", "gpx", "-f", gpx,
                                                     "-x", "track," + action,
                                                     "-o", "unicsv", "-F", "-"]))))
        if len(rows) != len(points):
            fail("gpsbabel -x track,%s: %d points, expected %d" % (action, len(rows), len(points)))


def check_gpsbabel(gpx, points, tags):
    rows = list(csv.DictReader(io.StringIO(run(["gpsbabel", "-t", "-i", "gpx", "-f", gpx,
                                                 "-o", "unicsv", "-F", "-"]))))
    got = []
    for row in rows:
        utc = None
        if row.get("Date"):
            utc = row["Date"].replace("/", "-") + "T" + row["Time"] + "Z"
        got.append((float(row["Latitude"]), float(row["Longitude"]), utc))
    same_points("GPSBabel track", got, points)
    rows = list(csv.DictReader(io.StringIO(run(["gpsbabel", "-i", "gpx", "-f", gpx,
                                                 "-o", "unicsv", "-F", "-"]))))
    if [r["Name"] for r in rows] != [t[3] for t in tags]:
        fail("GPSBabel waypoints %r, expected %r" % ([r["Name"] for r in rows], [t[3] for t in tags]))
    for row, tag in zip(rows, tags):
        same_place("GPSBabel waypoint " + tag[3], (float(row["Latitude"]), float(row["Longitude"])), tag)


def check_gdal_gpx(gpx, points, tags):
    summary = run(["ogrinfo", "-al", "-so", gpx])
    counts = dict(re.findall(r"Layer name: (\w+)\n(?:.*\n)*?Feature Count: (\d+)", summary))
    if int(counts.get("track_points", -1)) != len(points):
        fail("GDAL counts %s track points, expected %d" % (counts.get("track_points"), len(points)))
    if int(counts.get("waypoints", -1)) != len(tags):
        fail("GDAL counts %s waypoints, expected %d" % (counts.get("waypoints"), len(tags)))
    got = []
    for f in ogr_features(["ogrinfo", "-q", gpx, "track_points"]):
        time = f["fields"].get("time")
        got.append(f["points"][0] + (gdal_time(time) if time else None,))
    same_points("GDAL GPX track_points", got, points)
    names = [f["fields"].get("name") for f in ogr_features(["ogrinfo", "-q", gpx, "waypoints"])]
    if names != [t[3] for t in tags]:
        fail("GDAL GPX waypoints %r" % names)


def check_track_and_tags(what, track, tagged, points, tags, name_field, time_field, in_order):
    """track: the features holding the track's vertices; tagged: the tag points."""
    vertices = [v for f in track for v in f["points"]]
    want = [p[:2] for p in points]
    if not in_order:  # lone records are Point features after the lines
        # Sorted at the tolerance: records with a quality row carry more digits.
        def at_tolerance(v):
            return (round(v[0], 6), round(v[1], 6))
        vertices, want = sorted(vertices, key=at_tolerance), sorted(want, key=at_tolerance)
    if len(vertices) != len(want):
        fail("%s: %d vertices, expected %d" % (what, len(vertices), len(want)))
    for i, (v, p) in enumerate(zip(vertices, want)):
        same_place("%s vertex %d" % (what, i + 1), v, p)
    if [f["fields"].get(name_field) for f in tagged] != [t[3] for t in tags]:
        fail("%s tags %r" % (what, [f["fields"].get(name_field) for f in tagged]))
    for f, t in zip(tagged, tags):
        same_place("%s tag %s" % (what, t[3]), f["points"][0], t)
        if time_field and instant(gdal_time(f["fields"][time_field])) != instant(t[2]):
            fail("%s tag %s: time %s, expected %s" % (what, t[3], f["fields"][time_field], t[2]))


def check_geojson(path, points, tags):
    # One layer of Points, one a position in recording order, typed fields.
    summary = run(["ogrinfo", "-al", "-so", path])
    if "Geometry: Point" not in summary:
        fail("GeoJSON layer is not of Points: %s" % summary)
    for field, kind in (("line", "Integer"), ("segment", "Integer"), ("time", "DateTime")):
        if not re.search(r"^%s: %s" % (field, kind), summary, re.M):
            fail("GeoJSON field %s is not %s: %s" % (field, kind, summary))
    features = ogr_features(["ogrinfo", "-al", "-q", path])
    got = []
    for f in features:
        if f["kind"] != "POINT":
            fail("GeoJSON feature is a %s" % f["kind"])
        time = f["fields"].get("time")
        got.append(f["points"][0] + (gdal_time(time) if time and time != "(null)" else None,))
    same_points("GDAL GeoJSON", got, points)
    tagged = [f for f in features if f["fields"].get("tag", "(null)") != "(null)"]
    check_track_and_tags("GDAL GeoJSON", features, tagged, points, tags, "tag", "time", True)


def check_kml(path, points, tags):
    # GDAL's LIBKML driver reads gx:Track; its plain KML driver does not.
    out = subprocess.run(["ogrinfo", "-al", path], capture_output=True, text=True, timeout=60)
    if out.returncode != 0 or "using driver `LIBKML'" not in out.stdout:
        fail("GDAL's LIBKML driver did not read %s: %s" % (path, out.stderr))
    features = ogr_features(["ogrinfo", "-q", "-al", path])
    check_track_and_tags("GDAL KML", features[:1], features[1:], points, tags, "Name",
                         "timestamp", True)
    # Each gx:Track pairs a <when> with every <gx:coord>, in order.
    ns = {"k": "http://www.opengis.net/kml/2.2", "gx": "http://www.google.com/kml/ext/2.2"}
    got = []
    for track in ET.parse(path).getroot().iter("{%s}Track" % ns["gx"]):
        whens = [w.text for w in track.findall("k:when", ns)]
        coords = [c.text.split() for c in track.findall("gx:coord", ns)]
        if len(whens) != len(coords):
            fail("KML gx:Track with %d times and %d positions" % (len(whens), len(coords)))
        got += [(float(c[1]), float(c[0]), w) for w, c in zip(whens, coords)]
    same_points("KML gx:Track", got, points)


def consumers(expected_path, directory):
    expected = json.load(open(expected_path))
    points = [tuple(p) for p in expected["points"]]
    tags = expected["tags"]
    timed = [p for p in points if p[2]]
    check_gpsbabel(directory + "/out.gpx", timed, tags)
    check_gpsbabel_filters(directory + "/out.gpx", timed)
    check_gdal_gpx(directory + "/out.gpx", timed, tags)
    check_geojson(directory + "/out.geojson", points, tags)
    check_kml(directory + "/out.kml", timed, tags)
    print("consumers: %d points (%d timed), %d tags read back by GPSBabel and GDAL" %
          (len(points), len(timed), len(tags)))


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(path + " is no PNG")
    pos, idat, width = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                fail("PNG of depth %d, colour type %d, interlace %d" % (depth, colour, interlace))
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + predictor) & 255
        rows.append(line)
        previous = line
    return width, height, channels, rows


def picture(svg_path, png_path):
    width, height, channels, rows = read_png(png_path)
    root = ET.parse(svg_path).getroot()
    ns = "{http://www.w3.org/2000/svg}"
    if (int(float(root.get("width"))), int(float(root.get("height")))) != (width, height):
        fail("PNG is %dx%d, the SVG %sx%s" % (width, height, root.get("width"), root.get("height")))

    def pixel(x, y):
        line = rows[y]
        return tuple(line[x * channels:x * channels + 3])

    def drawn_near(x, y):
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                px, py = int(round(x)) + dx, int(round(y)) + dy
                if 0 <= px < width and 0 <= py < height and pixel(px, py) != (255, 255, 255):
                    return True
        return False

    if pixel(2, height // 2) != (255, 255, 255):
        fail("background is %r, not white" % (pixel(2, height // 2),))
    vertices, stretches = [], []
    for g in root.iter(ns + "g"):
        if g.get("class") == "track":
            for line in g.iter(ns + "polyline"):
                points = [tuple(map(float, p.split(","))) for p in line.get("points").split()]
                vertices += points
                stretches += zip(points, points[1:])
            for dot in g.iter(ns + "circle"):
                vertices.append((float(dot.get("cx")), float(dot.get("cy"))))
        if g.get("class") == "tags":
            for dot in g.iter(ns + "circle"):
                x, y = float(dot.get("cx")), float(dot.get("cy"))
                r, gr, b = pixel(int(round(x)), int(round(y)))
                if not (r > 150 and gr < 100 and b < 100):
                    fail("tag dot at %.1f,%.1f is %r, not red" % (x, y, (r, gr, b)))
    if not vertices:
        fail("the SVG draws no track")
    for x, y in vertices:
        if not drawn_near(x, y):
            fail("nothing drawn at the track's vertex %.1f,%.1f" % (x, y))
    # Half-way along each stretch too: the lines are drawn, not only their ends.
    for (x1, y1), (x2, y2) in stretches:
        if not drawn_near((x1 + x2) / 2, (y1 + y2) / 2):
            fail("nothing drawn between %.1f,%.1f and %.1f,%.1f" % (x1, y1, x2, y2))
    print("picture: %dx%d, %d vertices drawn" % (width, height, len(vertices)))


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "consumers":
        consumers(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "picture":
        picture(sys.argv[2], sys.argv[3])
    else:
        fail("usage: export_check.py consumers EXPECTED.json DIR | picture SVG PNG")
