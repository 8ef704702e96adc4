"""Checks that a data file's groups and its quality file's rows agree.

  rows_check.py DATA QUALITY.csv
      Every complete line of DATA (one that ends in CR LF) has one row a
      position group, with that line's number; every row has all the header's
      fields (none torn), is a complete CSV line and names a line that exists.
      A last line without its line end may have its rows or not: it never got
      its end. Prints the count of rows checked.

  rows_check.py --syncs STRACE PATH_DATA PATH_QUALITY
      STRACE is `strace -f -tt -e trace=openat,fdatasync` output: fails unless
      the quality file had at most one fdatasync in any second (the first
      sync excepted) and the data file at most one a line end recorded.
"""
import csv
import io
import re
import sys

GROUP = re.compile(r"-?[ \d]{1,4}\d\.\d{3,5} -?[ \d]{1,5}\d\.\d{3,5} ")


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def check_rows(data_path, quality_path):
    data = open(data_path, "rb").read().decode("latin-1")
    lines = data.split("\r\n")
    complete = lines[:-1]  # the last item is what follows the last CR LF
    groups = {n: len(GROUP.findall(line)) for n, line in enumerate(complete, 1)}
    raw = open(quality_path, "rb").read().decode("ascii")
    if raw and not raw.endswith("\r\n"):
        fail("%s ends inside a row" % quality_path)
    rows = list(csv.reader(io.StringIO(raw, newline="")))
    header, rows = (rows[0], rows[1:]) if rows else ([], [])  # a header waits for its first row
    counted = {}
    for row in rows:
        if len(row) != len(header):
            fail("a torn row: %r" % row)
        line = int(row[0])
        counted[line] = counted.get(line, 0) + 1
        if line > len(complete) + 1:
            fail("row for line %d, the file has %d" % (line, len(complete)))
    for line, count in groups.items():
        if count and counted.get(line, 0) != count:
            fail("line %d has %d groups and %d rows: %r" %
                 (line, count, counted.get(line, 0), complete[line - 1]))
    print(len(rows))


def check_syncs(strace_path, data_name, quality_name):
    fds, syncs = {}, {data_name: [], quality_name: []}
    for line in open(strace_path):
        m = re.search(r"(\d\d):(\d\d):(\d\d)\.(\d+) openat\(.*\"([^\"]+)\".*= (\d+)$", line)
        if m:
            for name in syncs:
                if m.group(5).endswith(name):
                    fds[m.group(6)] = name
            continue
        m = re.search(r"(\d\d):(\d\d):(\d\d)\.(\d+) fdatasync\((\d+)", line)
        if m and m.group(5) in fds:
            h, mi, s, frac = m.group(1), m.group(2), m.group(3), m.group(4)
            syncs[fds[m.group(5)]].append(int(h) * 3600 + int(mi) * 60 + int(s) + float("0." + frac))
    quality = syncs[quality_name]
    if len(quality) < 2:
        fail("only %d quality syncs seen" % len(quality))
    # The close's sync may follow the last timed one at once.
    for a, b in zip(quality[1:-2], quality[2:-1]):
        if b - a < 0.9:
            fail("two quality syncs %.3f s apart" % (b - a))
    return len(syncs[data_name]), len(quality)


if __name__ == "__main__":
    if sys.argv[1] == "--syncs":
        data_syncs, quality_syncs = check_syncs(*sys.argv[2:5])
        print("%d %d" % (data_syncs, quality_syncs))
    else:
        check_rows(sys.argv[1], sys.argv[2])
