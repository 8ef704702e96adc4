#!/usr/bin/env python3
"""Feeds the same NMEA 0183 stream to several pseudo-terminals at once, so
that two programs can be compared on equal input (scripts/measure.sh).

Each PATH becomes a link to the slave side of a pty of its own. The feeder
then waits; every SIGUSR1 runs the next phase of the schedule and prints
"done PHASE" when it has sent it, after which the line is silent again. It
ends on SIGTERM and removes its links.

Phases: burst:RATE:COUNT sends COUNT fixes at RATE a second, each fix in one
write (as a USB receiver delivers an epoch); paced:RATE:COUNT:BAUD sends each
byte when a UART at BAUD would have sent it (10 bits a byte).
"""

import argparse
import os
import select
import signal
import sys
import time


def checksum(body):
    total = 0
    for ch in body.encode():
        total ^= ch
    return "$%s*%02X\r\n" % (body, total)


def angle(degrees, digits, positive, negative):
    magnitude = abs(degrees)
    whole = int(magnitude)
    minutes = (magnitude - whole) * 60
    return "%0*d%06.3f,%s" % (digits, whole, minutes, positive if degrees >= 0 else negative)


class Track:
    """A vessel moving north-east; one fix is eight sentences, about 480 bytes."""

    def __init__(self):
        self.latitude = 48.39195
        self.longitude = -123.4644
        self.hundredths = (18 * 3600 + 45 * 60) * 100

    def fix(self, step_hundredths):
        t = self.hundredths
        utc = "%02d%02d%02d.%02d" % (t // 360000, t // 6000 % 60, t // 100 % 60, t % 100)
        where = angle(self.latitude, 2, "N", "S") + "," + angle(self.longitude, 3, "E", "W")
        out = [
            "GPGGA,%s,%s,1,08,0.9,40.1,M,-17.0,M,," % (utc, where),
            "GPGSA,A,3,02,05,07,09,12,15,18,21,,,,,1.6,0.9,1.3",
            "GPGSV,2,1,08,02,63,102,44,05,41,287,41,07,22,051,35,09,12,330,29",
            "GPGSV,2,2,08,12,55,201,43,15,33,140,38,18,18,075,31,21,09,300,27",
            "GPRMC,%s,A,%s,9.7,45.2,211295,,,A" % (utc, where),
            "GPVTG,45.2,T,,M,9.7,N,18.0,K,A",
            "GPGLL,%s,%s,A,A" % (where, utc),
            "GPZDA,%s,21,12,1995,00,00" % utc,
        ]
        self.latitude += 0.00003
        self.longitude += 0.00004
        self.hundredths += step_hundredths
        return "".join(checksum(s) for s in out).encode()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("schedule", help="comma-separated phases")
    parser.add_argument("paths", nargs="+")
    args = parser.parse_args()

    masters = []
    for path in args.paths:
        master, slave = os.openpty()
        os.set_blocking(master, False)
        name = os.ttyname(slave)
        # The slave stays open here too, so the programs' opens and closes
        # never hang the line up.
        masters.append((master, slave))
        if os.path.lexists(path):
            os.remove(path)
        os.symlink(name, path)
        print("pty %s %s" % (path, name), flush=True)

    go = [0]
    stop = [False]

    def on_usr1(_signum, _frame):
        go[0] += 1

    def on_term(_signum, _frame):
        stop[0] = True

    signal.signal(signal.SIGUSR1, on_usr1)
    signal.signal(signal.SIGTERM, on_term)
    signal.signal(signal.SIGINT, on_term)

    def drain():
        # Whatever a program sends back (byte 26 at its close) is dropped.
        for master, _slave in masters:
            try:
                while os.read(master, 4096):
                    pass
            except (BlockingIOError, OSError):
                pass

    def send(data):
        for master, _slave in masters:
            view = memoryview(data)
            while view:
                try:
                    n = os.write(master, view)
                    view = view[n:]
                except BlockingIOError:
                    select.select([], [master], [], 0.05)

    def wait_until(deadline):
        while not stop[0]:
            left = deadline - time.monotonic()
            if left <= 0:
                return
            select.select([m for m, _ in masters], [], [], min(left, 0.5))
            drain()

    track = Track()
    phases = args.schedule.split(",")
    done = 0
    try:
        while not stop[0] and done < len(phases):
            if go[0] <= done:
                wait_until(time.monotonic() + 0.2)
                continue
            fields = phases[done].split(":")
            kind, rate, count = fields[0], float(fields[1]), int(fields[2])
            step = int(round(100 / rate))
            start = time.monotonic()
            for n in range(count):
                if stop[0]:
                    break
                fix_at = start + n / rate
                wait_until(fix_at)
                data = track.fix(step)
                if kind == "burst":
                    send(data)
                else:
                    byte_time = 10.0 / int(fields[3])
                    for i in range(len(data)):
                        wait_until(fix_at + i * byte_time)
                        send(data[i:i + 1])
            done += 1
            print("done %s" % phases[done - 1], flush=True)
        while not stop[0]:
            wait_until(time.monotonic() + 0.5)
    finally:
        for path in args.paths:
            if os.path.islink(path):
                os.remove(path)
        for master, slave in masters:
            os.close(master)
            os.close(slave)
    return 0


if __name__ == "__main__":
    sys.exit(main())
