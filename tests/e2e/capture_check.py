#!/usr/bin/env python3
"""Checks FIXLOG's data files against gpsd's decoding of the same capture.

Usage: capture_check.py GPSD_JSON CAPTURE HOUR_OFFSET DECIMAL [--share MIN] DATA_FILE...

GPSD_JSON holds gpspipe -w's (or gpsfake -p's) JSON lines; DECIMAL is Y when
the files hold decimal degrees, N for degrees and minutes. Every complete data
line (one ending in CR LF) with a time field is a record: its last position
group must lie within 1e-5 degrees of a TPV of gpsd at the record's UTC time
(the local time less the hour offset), to the second; every other group of the
line (the first line of a run holds several), and each group of a last line
left open, carries no time: it must be the position of one of the capture's
position sentences (GLL, GGA, RMC, GNS), and lie as close to gpsd's TPV at that
sentence's time. A record at a second where gpsd reports no fix (gpsd merges a
receiver's first epochs while it learns its cycle) is listed but is no
disagreement.
The share of gpsd's fix epochs (TPV of mode 2 or 3) whose position is in the
files, records and untimed groups alike, is reported; with --share, a share
below MIN (0.99 for 99 %) is a disagreement too.
Prints one summary line, and each disagreement; exits 1 when there is one.
"""
import json
import re
import sys

TOLERANCE = 1e-5 + 1e-9
# Each position sentence's latitude, letter, longitude, letter and UTC time.
SENT = [
    (re.compile(rb"\$..GLL,([0-9.]*),([NS]),([0-9.]*),([EW]),([0-9]{6}[.0-9]*)"), (1, 2, 3, 4, 5)),
    (re.compile(rb"\$..GGA,([0-9]{6}[.0-9]*),([0-9.]*),([NS]),([0-9.]*),([EW]),"), (2, 3, 4, 5, 1)),
    (re.compile(rb"\$..RMC,([0-9]{6}[.0-9]*),[A-Z]?,([0-9.]*),([NS]),([0-9.]*),([EW]),"),
     (2, 3, 4, 5, 1)),
    (re.compile(rb"\$..GNS,([0-9]{6}[.0-9]*),([0-9.]*),([NS]),([0-9.]*),([EW]),"), (2, 3, 4, 5, 1)),
]
GROUP = re.compile(r"(-?) *([0-9.]+) (-?) *([0-9.]+) ")


def degrees(text, minutes_form):
    value = float(text)
    if not minutes_form:
        return value
    whole = int(value // 100)
    return whole + (value - whole * 100) / 60


def epoch(time):
    """hhmmss[.ss] as the key of its epoch: 123519.00 and 123519 are one."""
    whole, _, fraction = time.partition(".")
    fraction = fraction.rstrip("0")
    return whole + ("." + fraction if fraction else "")


def main():
    gpsd_file, capture = sys.argv[1], sys.argv[2]
    offset, minutes_form = int(sys.argv[3]), sys.argv[4] != "Y"
    paths, least = sys.argv[5:], None
    if paths[:1] == ["--share"]:
        least, paths = float(paths[1]), paths[2:]
    # Every position the capture sends, in its order, with its UTC second and epoch.
    text = open(capture, "rb").read()
    found_sent = []
    for pattern, (la, ns, lo, ew, tm) in SENT:
        for m in pattern.finditer(text):
            if not m.group(la) or not m.group(lo):
                continue
            lat = degrees(m.group(la).decode(), True) * (-1 if m.group(ns) == b"S" else 1)
            lon = degrees(m.group(lo).decode(), True) * (-1 if m.group(ew) == b"W" else 1)
            found_sent.append((m.start(), (lat, lon), m.group(tm).decode()))
    found_sent.sort()
    # The distinct epochs in their order, each with the positions sent for it.
    epochs, positions = [], {}
    for _, fix, time in found_sent:
        key = epoch(time)
        if key not in positions:
            epochs.append(key)
            positions[key] = []
        positions[key].append(fix)
    by_second = {}
    every = []
    fixed_epochs = set()
    by_epoch = {}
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
        fixed_epochs.add(epoch(report["time"][11:].rstrip("Z").replace(":", "")))
        by_epoch.setdefault(epoch(report["time"][11:].rstrip("Z").replace(":", "")), []).append(
            (report["lat"], report["lon"]))
        fix = (report["lat"], report["lon"])
        by_second.setdefault(second, []).append(fix)
        every.append(fix)

    def near(group, fixes, tolerance=TOLERANCE):
        return any(abs(group[0] - f[0]) <= tolerance and abs(group[1] - f[1]) <= tolerance
                   for f in fixes)

    # The epochs whose position the files hold, matched in the files' order: each group
    # takes the first epoch after the last one taken that sent a position near it, a
    # record's group one of its own second.
    recorded, next_epoch = set(), 0

    def match(groups, second):
        """The epoch each group is the position of (None for none)."""
        nonlocal next_epoch
        keys = []
        for number, group in enumerate(groups, 1):
            timed = second if number == len(groups) else None
            keys.append(None)
            for i in range(next_epoch, len(epochs)):
                if (timed is None or epochs[i][:6] == timed) and near(group, positions[epochs[i]]):
                    recorded.add(epochs[i])
                    keys[-1] = epochs[i]
                    next_epoch = i + 1
                    break
        return keys

    records = loose = 0
    problems, silent = [], []

    def check_untimed(groups, keys, where):
        nonlocal loose
        for group, key in zip(groups, keys):
            loose += 1
            if key is None:
                problems.append("%s: group %s is no position the capture sent" % (where, group))
            elif key in by_epoch:
                if not near(group, by_epoch[key]):
                    problems.append("%s: group %s at %s UTC; gpsd has %s" % (
                        where, group, key, by_epoch[key]))
            elif any(k[:6] == key[:6] for k in by_epoch):
                silent.append("%s: gpsd reports no fix at %s UTC" % (where, key))
            elif key[:6] not in by_second:
                silent.append("%s: gpsd reports no fix at %s UTC" % (where, key[:6]))
            elif not near(group, by_second[key[:6]]):
                problems.append("%s: group %s at %s UTC; gpsd has %s" % (
                    where, group, key[:6], by_second[key[:6]]))

    for path in paths:
        data = open(path, "rb").read().decode("latin-1")
        lines = data.split("\r\n")
        for number, line in enumerate(lines, 1):
            found = list(GROUP.finditer(line))
            rest = line[found[-1].end():] if found else line
            parsed = []
            for m in found:
                lat = degrees(m.group(2), minutes_form) * (-1 if m.group(1) else 1)
                lon = degrees(m.group(4), minutes_form) * (-1 if m.group(3) else 1)
                parsed.append((lat, lon))
            if number == len(lines) and found and rest == "":
                # The last line, left open when the replay ended: untimed groups only.
                parsed.append(None)
            elif not found or not re.fullmatch(r"\d{6}", rest):
                continue  # a header, a line of positions only, or a time alone
            where = "%s line %d: %s" % (path, number, line)
            if parsed[-1] is None:
                parsed.pop()
                check_untimed(parsed, match(parsed, None), where)
                continue
            hour = (int(rest[:2]) - offset) % 24
            utc = "%02d%s" % (hour, rest[2:])
            records += 1
            keys = match(parsed, utc)
            # A receiver of several epochs a second: the record is checked at its own
            # epoch, when gpsd has a fix at another epoch of that second.
            own, others = keys[-1], [k for k in by_epoch if k[:6] == utc]
            if own in by_epoch:
                if not near(parsed[-1], by_epoch[own]):
                    problems.append("%s at %s UTC; gpsd has %s" % (where, own, by_epoch[own]))
            elif own is not None and others and own not in others:
                silent.append("%s: gpsd reports no fix at %s UTC" % (where, own))
            elif utc not in by_second:
                silent.append("%s: gpsd reports no fix at %s UTC" % (where, utc))
            elif not near(parsed[-1], by_second[utc]):
                problems.append("%s at %s UTC; gpsd has %s" % (where, utc, by_second[utc]))
            # The groups before it carry no time: each is checked at the time of the
            # sentence that sent it.
            check_untimed(parsed[:-1], keys[:-1], where)
    missed = sorted(fixed_epochs - recorded)
    share = 1 - len(missed) / len(fixed_epochs) if fixed_epochs else 1
    if least is not None and share < least:
        problems.append("%d of %d gpsd fix epochs recorded (%.1f %%), below %.1f %%; missed %s" % (
            len(fixed_epochs) - len(missed), len(fixed_epochs), 100 * share, 100 * least,
            " ".join(missed[:20])))
    print("%d records checked against %d gpsd fixes (%d with no gpsd fix at their second), "
          "%d untimed groups, %d of %d gpsd fix epochs recorded (%.1f %%); %d disagreements" % (
              records, len(every), len(silent), loose, len(fixed_epochs) - len(missed),
              len(fixed_epochs), 100 * share, len(problems)))
    for line in problems + silent:
        print("  " + line)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
