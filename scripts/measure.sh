#!/usr/bin/env bash
# Measures FIXLOG's speed and resource figures: the benchmarks, then the whole
# program in a real 80x25 terminal (tmux, under /usr/bin/time -v) side by side
# with a minimal logger (the C program --limit names, built here: it reads the
# device, picks GLL and writes one fdatasync'ed line a fix) and with gpsd +
# gpspipe -w, all fed the same stream on pseudo-terminals of their own by
# scripts/pty_feeder.py in the same run: bursts of one fix (8 sentences, about
# 480 bytes, in one write) 100 times a second, then 10 fixes a second paced byte
# by byte like a 115200-baud UART, then one fix a second at 4800 baud; and
# FIXLOG's wake-ups while the receiver is silent and while paused. CPU time is
# the scheduler's (/proc/PID/task/*/schedstat, every thread). The peers are
# only there to compare with: a missing one is left out.
# Usage: scripts/measure.sh [--no-benchmarks] [--burst-fixes N] [--fast-fixes N]
#                           [--paced-fixes N] [--quiet-seconds N] [--program PATH]
#                           [--limit PATH] [--quality on|off]
# (--program measures another build of fixlog, an older one say, the same way;
# --quality sets FIXLOG.DEV's QUALITY, on by default as in the program, so the
# quality file's share of the cost can be told apart.)
# Results are printed and kept in build/measure/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

benchmarks=1
burst_fixes=3000
fast_fixes=300
paced_fixes=40
quiet=20
program=""
quality=on
limit_source="$root/../shared/bench/limit.c"
usage="usage: scripts/measure.sh [--no-benchmarks] [--burst-fixes N] [--fast-fixes N] [--paced-fixes N] [--quiet-seconds N] [--program PATH] [--limit PATH] [--quality on|off]"
while (($#)); do
  case $1 in
    --no-benchmarks) benchmarks=0; shift ;;
    --burst-fixes) burst_fixes=$2; shift 2 ;;
    --fast-fixes) fast_fixes=$2; shift 2 ;;
    --paced-fixes) paced_fixes=$2; shift 2 ;;
    --limit) limit_source=$(realpath "$2"); shift 2 ;;
    --quiet-seconds) quiet=$2; shift 2 ;;
    --program) program=$(realpath "$2"); shift 2 ;;
    --quality) [[ $2 == on || $2 == off ]] || { echo "$usage" >&2; exit 2; }; quality=$2; shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done

bash scripts/setup.sh
# /usr/bin/time (GNU time) is a package of its own; install it the same way.
if ! dpkg-query -W -f='${Status}' time 2>/dev/null | grep -q "install ok installed"; then
  echo "Installing: time"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq time
fi
dir=$(bash scripts/build.sh | tail -n 1)
out="$root/$dir/measure"
mkdir -p "$out"
[ -n "$program" ] || program="$root/$dir/fixlog"

if ((benchmarks)); then
  echo "== Benchmarks (data file in ${FIXLOG_BENCH_DIR:-${TMPDIR:-/tmp}})"
  "$dir/fixlog_bench" --benchmark_counters_tabular=true \
    --benchmark_out="$out/bench.json" --benchmark_out_format=json | tee "$out/bench.txt"
fi

echo "== FIXLOG and gpsd + gpspipe on the same stream"
peer=1
if ! command -v gpsd >/dev/null || ! command -v gpspipe >/dev/null; then
  echo "gpsd or gpspipe not installed (Debian: gpsd, gpsd-clients): FIXLOG alone"
  peer=0
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/fixlog-measure.XXXXXX")
sock="fixlog-measure-$$"
feeder="" gpsd_pid="" gpspipe_pid="" limit_pid=""
limit=1
if [ ! -f "$limit_source" ] || ! gcc -O2 -o "$out/limit" "$limit_source"; then
  echo "no minimal logger ($limit_source): left out"
  limit=0
fi
stop_process() {
  if [ -n "$1" ]; then
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
  fi
}
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  stop_process "$gpspipe_pid"
  stop_process "$gpsd_pid"
  stop_process "$limit_pid"
  stop_process "$feeder"
  # tmux's pipe-pane reader may still be finishing; try once more after it.
  rm -rf "$work" 2>/dev/null || { sleep 0.5; rm -rf "$work"; }
}
trap cleanup EXIT

die() {
  echo "measure: $*" >&2
  tmux -L "$sock" capture-pane -p -t m >&2 2>/dev/null || true
  exit 1
}
# Waits until the pane shows an extended regular expression.
wait_screen() {
  local deadline=$((SECONDS + $2))
  until tmux -L "$sock" capture-pane -p -t m | grep -Eq -- "$1"; do
    ((SECONDS < deadline)) || die "the screen never showed /$1/"
    sleep 0.1
  done
}
# Completed records so far: the data file's line ends.
records() {
  if [ -f "$work/SURVEY.000" ]; then grep -c $'\r$' "$work/SURVEY.000" || true; else echo 0; fi
}
# Records the minimal logger has written so far.
limit_records() {
  if ((limit)) && [ -f "$work/limit.dat" ]; then grep -c $'\r$' "$work/limit.dat" || true; else echo 0; fi
}
# Fixes gpspipe has logged so far.
peer_fixes() {
  if ((peer)); then grep -c '"class":"TPV"' "$work/gpspipe.out" || true; else echo 0; fi
}
# CPU seconds used so far by processes: the scheduler's run time of every thread.
cpu_seconds() {
  local pid
  for pid in "$@"; do cat "/proc/$pid"/task/*/schedstat 2>/dev/null; done |
    awk '{ n += $1 } END { printf "%.6f\n", n / 1e9 }'
}
# Voluntary context switches of all the threads of a process: its wake-ups.
wakeups() {
  cat "/proc/$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }'
}
# Starts the feeder's next phase and waits until it has been sent.
run_phase() {
  local done_before
  done_before=$(grep -c '^done' "$work/feeder.log" || true)
  kill -USR1 "$feeder"
  local deadline=$((SECONDS + $2))
  until (($(grep -c '^done' "$work/feeder.log" || true) > done_before)); do
    ((SECONDS < deadline)) || die "the feeder did not finish $1"
    sleep 0.05
  done
}
# Until both programs have taken what was sent (nothing new for a second).
settle() {
  local before="" now
  for _ in $(seq 30); do
    now="$(records) $(peer_fixes) $(limit_records)"
    [ "$now" = "$before" ] && return
    before=$now
    sleep 1
  done
}
calc() { echo "$1" | bc -l; }

printf '%s\r\n' "FIXLOG 3.5" "reserved" "" "reserved" "COM1" "serial port" "\",CS0,DS0\"" \
  "extra options" "4800" "speed" "0" "interval mode" "0" "rotation minutes" "Y" \
  "auto recover" "N" "sound" "0" "nmea mode" "-8" "hour offset" >"$work/FIXLOG.CFG"
printf 'COM1 = %s\nCLOCK = program\nSOUND = off\nQUALITY = %s\n' "$work/gps" "$quality" >"$work/FIXLOG.DEV"

# The last fixes let ^Z end the run: it acts after the next sentence.
schedule="burst:1:3,burst:100:${burst_fixes},paced:10:${fast_fixes}:115200,paced:1:${paced_fixes}:4800,burst:1:5"
python3 "$root/scripts/pty_feeder.py" "$schedule" "$work/gps" "$work/peer" "$work/limit" >"$work/feeder.log" 2>&1 &
feeder=$!
for _ in $(seq 50); do [ -e "$work/peer" ] && break; sleep 0.1; done
[ -e "$work/peer" ] || die "the feeder did not start"

if ((peer)); then
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  # In the foreground under this script, read-only, on a port of its own.
  gpsd -N -n -b -S "$port" -F "$work/gpsd.sock" "$(readlink "$work/peer")" >"$work/gpsd.log" 2>&1 &
  gpsd_pid=$!
  for _ in $(seq 50); do
    gpspipe -w -n 1 "127.0.0.1:$port" >/dev/null 2>&1 && break
    sleep 0.1
  done
  gpspipe -w "127.0.0.1:$port" >"$work/gpspipe.out" 2>"$work/gpspipe.err" &
  gpspipe_pid=$!
fi

if ((limit)); then
  # Bytes that trickle gather 20 ms in the kernel, as they do for FIXLOG.
  "$out/limit" sync "$work/limit" "$work/limit.dat" 20 2>"$work/limit.log" &
  limit_pid=$!
fi

tmux -L "$sock" -f /dev/null new-session -d -s m -x 80 -y 25 -c "$work" \
  "env -i PATH=/usr/bin:/bin HOME=$work TERM=xterm-256color LANG=C.UTF-8 PS1='$ ' bash --norc --noprofile"
tmux -L "$sock" set-option -g status off >/dev/null
wait_screen '\$' 5
# Everything the pane receives from now on: the program's terminal output.
tmux -L "$sock" pipe-pane -t m -O "cat >> '$work/terminal.out'"
tmux -L "$sock" send-keys -t m "/usr/bin/time -v -o time.txt '$program'; echo \$? > status" Enter

wait_screen 'Enter sampling frequency' 15
tmux -L "$sock" send-keys -t m 1 Enter
wait_screen 'Enter file to store data' 5
tmux -L "$sock" send-keys -t m SURVEY Enter
wait_screen 'decimal degrees' 5
tmux -L "$sock" send-keys -t m N Enter
wait_screen 'Enter header info' 5
tmux -L "$sock" send-keys -t m Enter
wait_screen 'to terminate program' 5

shell=$(tmux -L "$sock" display-message -p -t m '#{pane_pid}')
timer=$(pgrep -P "$shell" -x time) || die "/usr/bin/time not running"
pid=$(pgrep -P "$timer" -x fixlog) || die "fixlog not running"
peers=()
((peer)) && peers=("$gpsd_pid" "$gpspipe_pid")

run_phase "the first fixes" 30
settle
(($(records) >= 1)) || die "no record from the first fixes"

# The threads of the recording program, by name.
for task in /proc/"$pid"/task/*; do cat "$task/comm"; done | sort | uniq -c |
  awk '{ printf "%s%s x%s", (NR > 1 ? ", " : ""), $2, $1 }' >"$work/threads.txt"

# The receiver silent.
w0=$(wakeups "$pid")
sleep "$quiet"
w1=$(wakeups "$pid")
silent_wakeups=$(calc "($w1 - $w0) / $quiet")

limit_cpu() { if ((limit)); then cpu_seconds "$limit_pid"; else echo 0; fi; }

# (a) Bursts, 100 fixes a second.
r0=$(records) p0=$(peer_fixes) c0=$(cpu_seconds "$pid") g0=0 l0=$(limit_cpu) lr0=$(limit_records)
((peer)) && g0=$(cpu_seconds "${peers[@]}")
b0=$(stat -c %s "$work/terminal.out")
run_phase "the bursts" $((burst_fixes / 50 + 60))
settle
r1=$(records) p1=$(peer_fixes) c1=$(cpu_seconds "$pid") g1=0 l1=$(limit_cpu) lr1=$(limit_records)
((peer)) && g1=$(cpu_seconds "${peers[@]}")
b1=$(stat -c %s "$work/terminal.out")
burst_records=$((r1 - r0)) burst_peer=$((p1 - p0)) burst_limit=$((lr1 - lr0))
burst_cpu=$(calc "($c1 - $c0) * 1000 / $((burst_fixes > 0 ? burst_fixes : 1))")
burst_peer_cpu=$(calc "($g1 - $g0) * 1000 / $((burst_fixes > 0 ? burst_fixes : 1))")
burst_limit_cpu=$(calc "($l1 - $l0) * 1000 / $((burst_fixes > 0 ? burst_fixes : 1))")
burst_bytes=$(calc "($b1 - $b0) / $((burst_records > 0 ? burst_records : 1))")

# (b) 10 fixes a second, paced like a 115200-baud UART.
r0=$(records) p0=$(peer_fixes) c0=$(cpu_seconds "$pid") g0=0 l0=$(limit_cpu) lr0=$(limit_records)
((peer)) && g0=$(cpu_seconds "${peers[@]}")
run_phase "the fast paced fixes" $((fast_fixes / 5 + 60))
settle
r1=$(records) p1=$(peer_fixes) c1=$(cpu_seconds "$pid") g1=0 l1=$(limit_cpu) lr1=$(limit_records)
((peer)) && g1=$(cpu_seconds "${peers[@]}")
fast_records=$((r1 - r0)) fast_peer=$((p1 - p0)) fast_limit=$((lr1 - lr0))
fast_cpu=$(calc "($c1 - $c0) * 1000 / $((fast_fixes > 0 ? fast_fixes : 1))")
fast_peer_cpu=$(calc "($g1 - $g0) * 1000 / $((fast_fixes > 0 ? fast_fixes : 1))")
fast_limit_cpu=$(calc "($l1 - $l0) * 1000 / $((fast_fixes > 0 ? fast_fixes : 1))")

# (c) One fix a second at 4800 baud; the screen is captured at each record
# to count the cells that changed.
r0=$(records) p0=$(peer_fixes) c0=$(cpu_seconds "$pid") g0=0 l0=$(limit_cpu) lr0=$(limit_records)
((peer)) && g0=$(cpu_seconds "${peers[@]}")
b0=$(stat -c %s "$work/terminal.out")
kill -USR1 "$feeder"
mkdir -p "$work/screens"
last=$(records) deadline=$((SECONDS + paced_fixes * 2 + 60))
until (($(grep -c '^done' "$work/feeder.log" || true) >= 4)); do
  ((SECONDS < deadline)) || die "the feeder did not finish the paced fixes"
  now=$(records)
  if ((now != last)); then
    sleep 0.05  # the frame goes out a moment after the record
    tmux -L "$sock" capture-pane -p -e -t m >"$work/screens/$now"
    last=$now
  fi
  sleep 0.02
done
settle
r1=$(records) p1=$(peer_fixes) c1=$(cpu_seconds "$pid") g1=0 l1=$(limit_cpu) lr1=$(limit_records)
((peer)) && g1=$(cpu_seconds "${peers[@]}")
b1=$(stat -c %s "$work/terminal.out")
paced_records=$((r1 - r0)) paced_peer=$((p1 - p0)) paced_limit=$((lr1 - lr0))
paced_limit_cpu=$(calc "($l1 - $l0) * 1000 / $paced_fixes")
((paced_records > 0)) || die "no record at one fix a second"
paced_cpu=$(calc "($c1 - $c0) * 1000 / $paced_fixes")
paced_peer_cpu=$(calc "($g1 - $g0) * 1000 / $paced_fixes")
paced_bytes=$(calc "($b1 - $b0) / $paced_records")
# Cells whose glyph or colours differ between the screens of two records.
changed_cells=$(python3 - "$work/screens" <<'PY'
import os, re, sys
folder = sys.argv[1]
def cells(path):
    grid, pen = [], ""
    for line in open(path, encoding="utf-8", errors="replace").read().split("\n")[:25]:
        row = []
        for part in re.split(r"(\x1b\[[0-9;]*m)", line):
            if part.startswith("\x1b["):
                pen = pen + part if part != "\x1b[0m" else ""
            else:
                row += [(ch, pen) for ch in part]
        grid.append(row + [(" ", pen)] * (80 - len(row)))
    return grid
names = sorted(os.listdir(folder), key=int)
counts = []
for a, b in zip(names, names[1:]):
    if int(b) != int(a) + 1:
        continue
    x, y = cells(os.path.join(folder, a)), cells(os.path.join(folder, b))
    counts.append(sum(1 for r in range(min(len(x), len(y)))
                      for c in range(80) if x[r][c][0] != y[r][c][0]))
print("%.1f" % (sum(counts) / len(counts)) if counts else "0")
PY
)

# Paused.
tmux -L "$sock" send-keys -t m C-p
sleep 2
w0=$(wakeups "$pid")
sleep "$quiet"
w1=$(wakeups "$pid")
paused_wakeups=$(calc "($w1 - $w0) / $quiet")
tmux -L "$sock" send-keys -t m C-p
rss_now=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status")

tmux -L "$sock" send-keys -t m C-z
kill -USR1 "$feeder"
deadline=$((SECONDS + 15))
until [ -s "$work/status" ]; do
  ((SECONDS < deadline)) || die "fixlog did not end after ^Z"
  sleep 0.1
done
status=$(cat "$work/status")
[ "$status" = 0 ] || die "fixlog ended with status $status"
field() { sed -n "s/^[[:space:]]*$1: //p" "$work/time.txt"; }
rss=$(field 'Maximum resident set size (kbytes)')
[ -e "$work/SURVEY.001" ] && echo "measure: warning: FIXLOG started SURVEY.001 (a device error)" >&2

ratio() { if (($(calc "$2 > 0"))); then printf '%.2f' "$(calc "$1 / $2")"; else echo -; fi; }
threads=$(cat "$work/threads.txt" 2>/dev/null || echo "?")
{
  echo "FIXLOG $program (interval 1 s, a record every fix, CLOCK = program, SOUND = off, QUALITY = $quality, sound option N)"
  ((limit)) && echo "beside the minimal logger $limit_source (sync, 20 ms gather)"
  ((peer)) && echo "beside gpsd $(gpsd -V 2>&1 | awk '{ print $2 }') -N -n -b and gpspipe -w to a file"
  printf '%-42s %8s %8s %8s %9s %9s\n' "CPU seconds per 1000 fixes" "FIXLOG" "minimal" "gpsd+" \
    "/minimal" "/gpsd+"
  line() {
    printf '%-42s %8.3f %8s %8s %9s %9s\n' "$1" "$2" \
      "$( ((limit)) && printf '%.3f' "$3" || echo -)" "$( ((peer)) && printf '%.3f' "$4" || echo -)" \
      "$( ((limit)) && ratio "$2" "$3" || echo -)" "$( ((peer)) && ratio "$2" "$4" || echo -)"
  }
  line "(a) 100 fixes/s, each a 480-byte burst" "$burst_cpu" "$burst_limit_cpu" "$burst_peer_cpu"
  line "(b) 10 fixes/s paced at 115200 baud" "$fast_cpu" "$fast_limit_cpu" "$fast_peer_cpu"
  line "(c) 1 fix/s paced at 4800 baud" "$paced_cpu" "$paced_limit_cpu" "$paced_peer_cpu"
  echo "fixes sent: $burst_fixes, $fast_fixes, $paced_fixes; records written by FIXLOG: $burst_records," \
    "$fast_records, $paced_records; by the minimal logger: $burst_limit, $fast_limit, $paced_limit;" \
    "fixes gpspipe logged: $burst_peer, $fast_peer, $paced_peer"
  printf 'wake-ups a second, all threads (voluntary context switches): silent %.2f, paused %.2f\n' \
    "$silent_wakeups" "$paused_wakeups"
  echo "threads while recording: $threads"
  echo "peak resident memory: $rss KiB (VmHWM before the end: $rss_now KiB)"
  printf 'bytes to the terminal per record: %.1f at 1 fix/s (%.1f in bursts); cells changed per record: %s\n' \
    "$paced_bytes" "$burst_bytes" "$changed_cells"
} | tee "$out/program.txt"
cp "$work/time.txt" "$out/time.txt"
