"""Checks FIXLOG's quality rows against gpsd's own decoding of the same capture.

  quality_check.py ROWS.csv GPSD.json CAPTURE.nmea MIN_ROWS
      ROWS.csv is a quality file; GPSD.json the JSON lines gpsfake -p printed for
      the capture. Every row with a time and a position must agree with gpsd's
      TPV of the same time of day (latitude and longitude within 1e-9 degrees,
      altitude, geoid separation, fix quality as gpsd's status) and with its
      GST report (sigmas), wherever both have the field. PDOP, HDOP and VDOP must be
      those of a GSA the capture sent between that epoch's GGA and the next:
      gpsd's SKY reports DOPs it computes itself from the satellites' geometry,
      not the receiver's. Every position must be one the capture's GLL sent,
      to the digit. Fails with the first disagreements.
"""
import csv
import json
import sys
from decimal import Decimal

# GGA fix quality as gpsd's TPV status.
STATUS_OF_QUALITY = {"1": 1, "2": 2, "4": 3, "5": 4, "6": 5}


def seconds_of(hhmmss):
    """'21:31:21.000' or '213121.000' as seconds of the day, to the millisecond."""
    text = hhmmss.replace(":", "")
    return round(int(text[0:2]) * 3600 + int(text[2:4]) * 60 + float(text[4:]), 3)


def gpsd_epochs(path):
    tpv, gst, sky = {}, {}, {}
    last = None
    for line in open(path, encoding="utf-8", errors="replace"):
        if not line.startswith("{"):
            continue
        report = json.loads(line)
        kind, when = report.get("class"), report.get("time")
        if kind in ("TPV", "GST") and when:
            last = seconds_of(when[11:-1])
            (tpv if kind == "TPV" else gst).setdefault(last, {}).update(report)
        elif kind == "SKY" and last is not None:
            sky.setdefault(last, []).append(report)
    return tpv, gst, sky


def exact_degrees(field, letter):
    point = field.index(".") if "." in field else len(field)
    value = Decimal(field[: point - 2]) + Decimal(field[point - 2 :]) / 60
    return -value if letter in "SW" else value


def capture_positions(path):
    positions = set()
    for line in open(path, encoding="ascii", errors="replace"):
        fields = line.strip().split("*")[0].split(",")
        if fields[0][3:] == "GLL" and len(fields) > 4 and fields[1] and fields[3]:
            positions.add((exact_degrees(fields[1], fields[2]), exact_degrees(fields[3], fields[4])))
    return positions


def capture_dops(path):
    """The (pdop, vdop) of every GSA between a GGA and the next, by that GGA's time."""
    dops, when = {}, None
    for line in open(path, encoding="ascii", errors="replace"):
        fields = line.strip().split("*")[0].split(",")
        if fields[0][3:] == "GGA" and fields[1]:
            when = seconds_of(fields[1])
        elif fields[0][3:] == "GSA" and when is not None and len(fields) >= 18:
            dops.setdefault(when, []).append({"pdop": float(fields[15] or 0), "hdop": float(fields[16] or 0), "vdop": float(fields[17] or 0)})
    return dops


def main(rows_path, json_path, capture_path, min_rows):
    tpv, gst, _ = gpsd_epochs(json_path)
    sky = capture_dops(capture_path)
    sent = capture_positions(capture_path)
    problems, compared = [], 0

    def agree(row, name, ours, theirs, tolerance):
        if ours == "" or theirs is None:
            return
        if abs(float(ours) - float(theirs)) > tolerance:
            problems.append(f"line {row['line']} {name}: ours {ours}, gpsd's {theirs}")

    for row in csv.DictReader(open(rows_path, newline="", encoding="latin-1")):
        if not row["time"] or not row["latitude"]:
            continue
        when = seconds_of(row["time"])
        lat, lon = Decimal(row["latitude"]), Decimal(row["longitude"])
        if not any(abs(lat - a) <= Decimal("1e-9") and abs(lon - b) <= Decimal("1e-9") for a, b in sent):
            problems.append(f"line {row['line']}: {lat} {lon} is no position the capture sent")
        fix = tpv.get(when)
        if fix is None:
            continue
        compared += 1
        agree(row, "latitude", row["latitude"], fix.get("lat"), 1e-9)
        agree(row, "longitude", row["longitude"], fix.get("lon"), 1e-9)
        agree(row, "altitude", row["altitude"], fix.get("altMSL", fix.get("alt")), 5e-4)
        agree(row, "geoid separation", row["geoid_separation"], fix.get("geoidSep"), 5e-4)
        if row["quality"] in STATUS_OF_QUALITY and "status" in fix:
            if STATUS_OF_QUALITY[row["quality"]] != fix["status"]:
                problems.append(f"line {row['line']} quality {row['quality']}: gpsd's status {fix['status']}")
        for name, key in (("pdop", "pdop"), ("hdop", "hdop"), ("vdop", "vdop")):
            reports = [r[key] for r in sky.get(when, []) if key in r]
            if row[name] and reports and not any(abs(float(row[name]) - v) <= 5e-3 for v in reports):
                problems.append(f"line {row['line']} {name} {row[name]}: the capture's {reports}")
        errors = gst.get(when, {})
        for name, key in (("sigma_latitude", "lat"), ("sigma_longitude", "lon"), ("sigma_altitude", "alt")):
            agree(row, name, row[name], errors.get(key), 5e-4)
    if compared < int(min_rows):
        problems.append(f"only {compared} rows had a gpsd fix of their epoch (at least {min_rows} expected)")
    if problems:
        print("\n".join(problems[:20]), file=sys.stderr)
        return 1
    print(f"{compared} rows agree with gpsd")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
