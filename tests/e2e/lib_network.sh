# shellcheck shell=bash
# shellcheck disable=SC2317 # the functions are called by the tests that source this file
# Helpers for the network-receiver tests, on top of lib.sh: a small
# NMEA log made by fixlog-sim, a free loopback port, and the records a log's GLL/ZDA pairs
# give in degrees and minutes with the standard hour offset (-8).

# make_sim_log FILE FIXES [SIM OPTIONS]: FIXES fixes of fixlog-sim, as it sends them.
make_sim_log() {
  local file=$1 fixes=$2
  shift 2
  "$FIXLOG_SIM" --stdout --baud 0 --count "$fixes" --rate 1000 "$@" >"$file" 2>>"$WORK/sim.log" ||
    fail "fixlog-sim could not write its log"
  [ -s "$file" ] || fail "the simulator's log is empty"
}

# start_gpsfake PORT LOG [OPTIONS]: gpsfake, and gpsd under it, on a loopback port of their
# own; stopped on the way out. gpsfake shuts gpsd down on SIGTERM but may not end itself,
# so both are ended by their process ids.
GPSFAKE_PID=
CLEANUP_STEPS+=(stop_gpsfake)
start_gpsfake() {
  local port=$1 log=$2
  shift 2
  # Its control socket goes to TMPDIR: into the work directory, removed with it.
  TMPDIR=$WORK gpsfake -q -P "$port" "$@" "$log" >>"$WORK/gpsfake.log" 2>&1 &
  GPSFAKE_PID=$!
  wait_for_listener "$port" gpsd
}
stop_gpsfake() {
  [ -n "$GPSFAKE_PID" ] || return 0
  local pid=$GPSFAKE_PID daemons
  GPSFAKE_PID=
  daemons=$(pgrep -P "$pid" 2>/dev/null || true)
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 20); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  # shellcheck disable=SC2086 # one process id a word
  kill -9 "$pid" $daemons 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# Ends a program in a recovery wait with Ctrl+Z, exit status 0. One key is enough: typed
# while the program reconnects, it waits for the program's next look at the keyboard. A
# second could reach the shell's terminal as the program ends and stop it as a job.
end_with_ctrl_z() {
  local status
  send_keys C-z
  status=$(wait_for_exit 10)
  [ "$status" = 0 ] || fail "exit status $status after Ctrl+Z"
}

# wait_for_listener PORT WHO: waits up to 10 s until something takes connections on
# 127.0.0.1:PORT; fails naming WHO when nothing does.
wait_for_listener() {
  local port=$1 who=$2 deadline=$((SECONDS + 10))
  until python3 -c 'import socket, sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 1)' \
    "$port" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "$who did not listen on 127.0.0.1:$port"
    sleep 0.05
  done
}

# A TCP port on 127.0.0.1 that nothing listens on just now.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# log_pairs LOG: the position group and local time (hour offset -8) each GLL/ZDA pair of the
# log gives in degrees and minutes, a tab between them, one pair a line.
log_pairs() {
  tr -d '\r' <"$1" | awk -F, '
    function group(f) { return (f[3] == "S" ? "-" : "") f[2] " " (f[5] == "W" ? "-" : "") f[4] " " }
    function localTime(t,   h) { h = (substr(t, 1, 2) - 8 + 24) % 24; return sprintf("%02d%s", h, substr(t, 3, 4)) }
    /^\$..GLL,/ { split($0, f, ","); position = group(f); next }
    /^\$..ZDA,/ && position != "" { print position "\t" localTime($2); position = "" }'
}

# expect_pairs FILE PAIRS [LATE]: the data file (no header) is exactly what sampling every
# sentence makes of the pairs from some pair a (at most LATE, default 4) up to the last. A
# receiver joined late may miss the first pairs, and the first line depends on what came
# first: from the position of pair a, the positions of a and a + 1 and the time of a + 1
# (the program's first time record writes no time); from the time of pair a - 1, the
# position and time of a. Then one position and time a line.
expect_pairs() {
  awk -F'\t' -v late="${3:-4}" '
    NR == FNR { group[NR] = $1; time[NR] = $2; n = NR; next }
    { sub(/\r$/, ""); line[FNR] = $0; lines = FNR }
    function follows(first,   j) {
      for (j = 2; j <= lines; j++) if (line[j] != group[first + j - 1] time[first + j - 1]) return 0
      return first + lines - 1 == n
    }
    END {
      for (a = 1; a <= late; a++) {
        if (line[1] == group[a] group[a + 1] time[a + 1] && follows(a + 1)) exit 0
        if (line[1] == group[a] time[a] && follows(a)) exit 0
      }
      exit 1
    }' "$2" "$WORK/$1"
}

# pair_run FILE PAIRS: "FIRST LAST", the pairs a data file (no header) holds, when it is
# what sampling every sentence makes of consecutive pairs of the log (first line as for
# expect_pairs, a partly written last line allowed); fails otherwise.
pair_run() {
  awk -F'\t' '
    NR == FNR { group[NR] = $1; time[NR] = $2; n = NR; next }
    { complete = sub(/\r$/, ""); line[FNR] = $0; whole[FNR] = complete; lines = FNR }
    function check(first, at,   j) {
      for (j = 2; j <= lines; j++) {
        if (!whole[j] && j == lines && index(group[first + j - 1] time[first + j - 1], line[j]) == 1) continue
        if (line[j] != group[first + j - 1] time[first + j - 1]) return 0
      }
      print at, first + lines - 1 - (whole[lines] ? 0 : 1)
      return 1
    }
    END {
      for (a = 1; a <= n; a++) {
        if (line[1] == group[a] group[a + 1] time[a + 1] && check(a + 1, a)) exit 0
        if (line[1] == group[a] time[a] && check(a, a)) exit 0
      }
      exit 1
    }' "$2" "$WORK/$1"
}

# start_nmea_server PORT LOG CUT: a TCP server on 127.0.0.1:PORT that serves the log's lines,
# 25 a second, to the first client; after CUT lines it sends half the next one, closes the
# connection and stops listening for two seconds, then listens again and serves the rest of
# the log to each next client until one takes it whole (FIXLOG looks whether the server is
# back with a connection it closes at once), and keeps that connection open.
start_nmea_server() {
  python3 -c '
import socket, sys, time
port, log, cut = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
lines = open(log, "rb").read().splitlines(keepends=True)
def serve(part, then_cut):
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(1)
    client, _ = server.accept()
    server.close()
    for line in part:
        client.sendall(line)
        time.sleep(0.04)
    if then_cut:
        client.sendall(lines[cut][: len(lines[cut]) // 2])
        client.close()
    return client
serve(lines[:cut], True)
time.sleep(2)
# Back: every client is served the rest from its start, until one takes it whole (a client
# that only looks whether the server is there closes at once and is left behind).
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", port))
server.listen(4)
while True:
    client, _ = server.accept()
    try:
        for line in lines[cut + 1 :]:
            client.sendall(line)
            time.sleep(0.04)
        break
    except OSError:
        client.close()
time.sleep(600)
' "$1" "$2" "$3" >>"$WORK/server.log" 2>&1 &
  SIM_PIDS+=($!)
}

# start_paced_server PORT LOG RATE STARTED: a receiver on the network that keeps its own
# time, as a TCP bridge does: it serves the log's fixes (a fix begins at each GGA) RATE a
# second to whichever client is connected, from the moment its first client connects (when
# it writes the wall time, in seconds since the epoch, to the file STARTED). A client that
# closes, or one replaced by a newer connection, simply stops receiving: what is sent while
# nobody listens is lost, as from a real bridge. It ends after the log's last fix.
start_paced_server() {
  python3 -c '
import select, socket, sys, time
port, log, rate, started = int(sys.argv[1]), sys.argv[2], float(sys.argv[3]), sys.argv[4]
fixes = []
for line in open(log, "rb").read().splitlines(keepends=True):
    if line[3:6] == b"GGA" or not fixes:
        fixes.append(b"")
    fixes[-1] += line
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", port))
server.listen(4)
client, _ = server.accept()
t0 = time.time()
with open(started, "w") as f:
    f.write("%.3f\n" % t0)
k = 0
while k < len(fixes):
    watched = [server] + ([client] if client else [])
    readable, _, _ = select.select(watched, [], [], max(0.0, t0 + k / rate - time.time()))
    if server in readable:
        if client:
            client.close()
        client, _ = server.accept()
        continue
    if client in readable:
        try:
            gone = client.recv(4096) == b""
        except OSError:
            gone = True
        if gone:
            client.close()
            client = None
        continue
    if client:
        try:
            client.sendall(fixes[k])
        except OSError:
            client.close()
            client = None
    k += 1
' "$@" >>"$WORK/server.log" 2>&1 &
  SIM_PIDS+=($!)
}
