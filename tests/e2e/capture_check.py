#!/usr/bin/env python3
"""Checks FIXLOG's data files against gpsd's decoding of the same capture.

Usage: capture_check.py GPSD_JSON CAPTURE HOUR_OFFSET DECIMAL DATA_FILE...

GPSD_JSON holds gpspipe -w's (or gpsfake -p's) JSON lines; DECIMAL is Y when
the files hold decimal degrees, N for degrees and minutes. Every complete data
line (one ending in CR LF) with a time field is a record: its last position
group must lie within 1e-5 degrees of a TPV of gpsd at the record's UTC time
(the local time less the hour offset), to the second; every other group of the
line (the first line of a run holds several) carries no time: it must be the
position of one of the capture's GLLs, and lie as close to gpsd's TPV at that
GLL's time. A record at a second where gpsd reports no fix (gpsd merges a
receiver's first epochs while it learns its cycle) is listed but is no
disagreement.
Prints one summary line, and each disagreement; exits 1 when there is one.
"""
import json
import re
import sys

TOLERANCE = 1e-5 + 1e-9
GLL = re.compile(rb"\$..GLL,([0-9.]*),([NS]),([0-9.]*),([EW]),([0-9]{6})")
GROUP = re.compile(r"(-?) *([0-9.]+) (-?) *([0-9.]+) ")


def degrees(text, minutes_form):
    value = float(text)
    if not minutes_form:
        return value
    whole = int(value // 100)
    return whole + (value - whole * 100) / 60


def main():
    gpsd_file, capture = sys.argv[1], sys.argv[2]
    offset, minutes_form = int(sys.argv[3]), sys.argv[4] != "Y"
    # Every GLL position of the capture with its UTC second.
    glls = []
    for m in GLL.finditer(open(capture, "rb").read()):
        if not m.group(1) or not m.group(3):
            continue
        lat = degrees(m.group(1).decode(), True) * (-1 if m.group(2) == b"S" else 1)
        lon = degrees(m.group(3).decode(), True) * (-1 if m.group(4) == b"W" else 1)
        glls.append(((lat, lon), m.group(5).decode()))
    by_second = {}
    every = []
    for line in open(gpsd_file, encoding="utf-8", errors="replace"):
        try:
            report = json.loads(line)
        except ValueError:
            continue
        if report.get("class") != "TPV" or "lat" not in report or "time" not in report:
            continue
        if report.get("mode", 0) < 2:
            continue
        second = report["time"][11:19].replace(":", "")
        fix = (report["lat"], report["lon"])
        by_second.setdefault(second, []).append(fix)
        every.append(fix)

    def near(group, fixes, tolerance=TOLERANCE):
        return any(abs(group[0] - f[0]) <= tolerance and abs(group[1] - f[1]) <= tolerance
                   for f in fixes)

    records = loose = 0
    problems, silent = [], []
    for path in sys.argv[5:]:
        data = open(path, "rb").read().decode("latin-1")
        for number, line in enumerate(data.split("\r\n")[:-1], 1):
            found = list(GROUP.finditer(line))
            rest = line[found[-1].end():] if found else line
            if not found or not re.fullmatch(r"\d{6}", rest):
                continue  # a header, a line of positions only, or a time alone
            parsed = []
            for m in found:
                lat = degrees(m.group(2), minutes_form) * (-1 if m.group(1) else 1)
                lon = degrees(m.group(4), minutes_form) * (-1 if m.group(3) else 1)
                parsed.append((lat, lon))
            hour = (int(rest[:2]) - offset) % 24
            utc = "%02d%s" % (hour, rest[2:])
            where = "%s line %d: %s" % (path, number, line)
            records += 1
            if utc not in by_second:
                silent.append("%s: gpsd reports no fix at %s UTC" % (where, utc))
            elif not near(parsed[-1], by_second[utc]):
                problems.append("%s at %s UTC; gpsd has %s" % (where, utc, by_second[utc]))
            # The groups before it carry no time: each is the position of a GLL of the
            # capture, checked at that GLL's time.
            for group in parsed[:-1]:
                loose += 1
                seconds = [t for g, t in glls if near(group, [g])]
                if not seconds:
                    problems.append("%s: group %s is no GLL of the capture" % (where, group))
                elif not any(t in by_second for t in seconds):
                    silent.append("%s: gpsd reports no fix at %s UTC" % (where, seconds[0]))
                elif not any(near(group, by_second.get(t, [])) for t in seconds):
                    problems.append("%s: group %s at %s UTC; gpsd has %s" % (
                        where, group, seconds[0], by_second.get(seconds[0])))
    print("%d records checked against %d gpsd fixes (%d with no gpsd fix at their second), "
          "%d untimed groups; %d disagreements" % (
              records, len(every), len(silent), loose, len(problems)))
    for line in problems + silent:
        print("  " + line)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
