#!/usr/bin/env bash
# fixlog-sim's feed mode, the receiver every end-to-end test drives: bodies get
# their checksum and line end, sentences and raw lines pass as written, lines
# reach the port when they are fed, and the lines of one arrival leave in one
# write (or at the line speed); a replay's end waits for a reader that is behind.
# shellcheck disable=SC2016 # sentences begin with a literal "$"
source "$(dirname "$0")/lib.sh"

# Lines and the bytes they become, CR LF and CR line ends (checksums worked
# out by hand: the XOR of the bytes between "$" and "*").
feed_text='GPGLL,4823.517,N,12327.864,W,184503.00,A\nGPZDA,184503.00,21,12,1995,00,00\n'
feed_text+='$GPGLL,garbled*00\n!AIVDM,raw\n=cut\\r\\x41\\\\\n\nGPGLL,1111.111,N,02222.222,E,225958.00,A,A'
expected='$GPGLL,4823.517,N,12327.864,W,184503.00,A*1C\r\n$GPZDA,184503.00,21,12,1995,00,00*69\r\n'
expected+='$GPGLL,garbled*00\r\n!AIVDM,raw\r\ncut\rA\\\r\n$GPGLL,1111.111,N,02222.222,E,225958.00,A,A*6B\r\n'
printf '%b' "$feed_text" | "$FIXLOG_SIM" --feed - --stdout --baud 0 >"$WORK/crlf"
expect_bytes crlf "$expected"
# Fed lines may end in CR LF themselves.
printf '%b' "$feed_text" | sed 's/$/\r/' | "$FIXLOG_SIM" --feed - --stdout --baud 0 --cr >"$WORK/cr"
expect_bytes cr "${expected//\\r\\n/\\r}"

# The track's date: ISO 8601, and the older day-first form a script may still give.
for date in 1995-12-21 21-12-1995; do
  "$FIXLOG_SIM" --stdout --rate 1000 --count 1 --start 18:45:00 --date "$date" |
    grep -q '^\$GPZDA,184500\.00,21,12,1995,' || fail "--date $date: no ZDA of 21 December 1995"
done

# Through the port: nothing before the first line is fed, each line as soon as
# it is fed, one arrival in one read (at --baud 0 and with --burst), and paced
# at 4800 bits a second otherwise: 3 x 46 bytes in more than 0.25 s.
check_port() {
  local mode=$1
  shift
  rm -f "$WORK/feed"
  mkfifo "$WORK/feed"
  start_sim --path "$WORK/gps-$mode" "$@" --feed "$WORK/feed"
  python3 - "$WORK/gps-$mode" "$WORK/feed" "$mode" <<'PY' || fail "port check ($mode)"
import os, select, sys, time, tty
port, fifo, mode = sys.argv[1:4]
fd = os.open(port, os.O_RDWR | os.O_NOCTTY)
tty.setraw(fd)
feed = os.open(fifo, os.O_WRONLY)
def reads(want, seconds=3):
    got, chunks, deadline = b"", [], time.time() + seconds
    while len(got) < want and time.time() < deadline:
        if select.select([fd], [], [], 0.1)[0]:
            chunk = os.read(fd, 4096)
            chunks.append(chunk)
            got += chunk
    return got, chunks
assert not select.select([fd], [], [], 0.3)[0], "bytes before any feed"
os.write(feed, b"GPZDA,184503.00,21,12,1995,00,00\n")
zda = b"$GPZDA,184503.00,21,12,1995,00,00*69\r\n"
got, _ = reads(len(zda))
assert got == zda, got
body = b"GPGLL,4823.517,N,12327.864,W,184503.00,A\n"
started = time.time()
os.write(feed, body * 3)
got, chunks = reads(46 * 3)
took = time.time() - started
assert got == b"$GPGLL,4823.517,N,12327.864,W,184503.00,A*1C\r\n" * 3, got
if mode == "paced":
    assert len(chunks) > 1 and took > 0.25, (len(chunks), took)
else:
    assert len(chunks) == 1, [len(c) for c in chunks]
PY
}
check_port instant --baud 0
check_port burst --burst
check_port paced --baud 4800

# A FIFO is held open: a writer closing it does not end the simulator.
kill -0 "${SIM_PIDS[0]}" 2>/dev/null || fail "the simulator ended when its feed's writer closed"
unplug

# At the end of a replay the simulator waits for a reader that is behind (a recorder
# busy with its disk) before the pair hangs up and throws away what is left, then ends.
for i in $(seq 20); do printf '$GPGLL,4823.517,N,12327.864,W,1845%02d.00,A*00\r\n' "$i"; done \
  >"$WORK/replay.nmea"
start_sim --path "$WORK/gps-replay" --baud 0 --rate 1000 --wait-open --stored \
  --replay "$WORK/replay.nmea"
python3 - "$WORK/gps-replay" "$WORK/replay.nmea" <<'PY' || fail "a late reader lost the replay's end"
import fcntl, os, select, struct, sys, termios, time, tty
port, replay = sys.argv[1:3]
want = open(replay, "rb").read()
fd = os.open(port, os.O_RDWR | os.O_NOCTTY)
tty.setraw(fd)
termios.tcflush(fd, termios.TCIFLUSH)  # a recorder's open: the replay starts
def queued():
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0]
deadline = time.time() + 10
while queued() < len(want) and time.time() < deadline:
    time.sleep(0.01)
assert queued() == len(want), queued()
time.sleep(0.5)  # everything was sent; the reader is still busy
got = b""
while len(got) < len(want) and select.select([fd], [], [], 5)[0]:
    chunk = os.read(fd, 4096)
    if not chunk:
        break
    got += chunk
assert got == want, got
PY
sim_ended() { ! running "${SIM_PIDS[0]}"; }
wait_until 10 "the simulator did not end once its replay was read" sim_ended
echo "ok"
