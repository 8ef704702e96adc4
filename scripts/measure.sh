#!/usr/bin/env bash
# Measures FIXLOG's speed and resource figures: the benchmarks, then the whole
# program recording from the simulated receiver at 4800 baud for a minute in a
# real 80x25 terminal (tmux), under /usr/bin/time -v.
# Usage: scripts/measure.sh [--seconds N] [--no-benchmarks] [--sim-options "OPTIONS"]
# (--sim-options adds fixlog-sim options, e.g. "--baud 0" to send whole lines at once.)
# Results are printed and kept in build/measure/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=60
benchmarks=1
sim_options=()
while (($#)); do
  case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --no-benchmarks) benchmarks=0; shift ;;
    --sim-options) read -ra sim_options <<<"$2"; shift 2 ;;
    *) echo "usage: scripts/measure.sh [--seconds N] [--no-benchmarks] [--sim-options \"OPTIONS\"]" >&2
       exit 2 ;;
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

if ((benchmarks)); then
  echo "== Benchmarks (data file in ${FIXLOG_BENCH_DIR:-${TMPDIR:-/tmp}})"
  "$dir/fixlog_bench" --benchmark_counters_tabular=true \
    --benchmark_out="$out/bench.json" --benchmark_out_format=json | tee "$out/bench.txt"
fi

echo "== The program recording for ${seconds} s"
work=$(mktemp -d "${TMPDIR:-/tmp}/fixlog-measure.XXXXXX")
sock="fixlog-measure-$$"
sim=""
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  if [ -n "$sim" ]; then
    kill "$sim" 2>/dev/null || true
    wait "$sim" 2>/dev/null || true
  fi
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
# CPU seconds used so far by a process or thread (user + system).
cpu_seconds() {
  awk -v tck="$(getconf CLK_TCK)" '{ sub(/.*\) /, ""); printf "%.2f\n", ($12 + $13) / tck }' "$1"
}

printf '%s\r\n' "FIXLOG 3.5" "reserved" "" "reserved" "COM1" "serial port" "\",CS0,DS0\"" \
  "extra options" "4800" "speed" "0" "interval mode" "30" "rotation minutes" "Y" \
  "auto recover" "Y" "sound" "0" "nmea mode" "-8" "hour offset" >"$work/FIXLOG.CFG"
printf 'COM1 = %s\nCLOCK = program\nSOUND = off\n' "$work/gps" >"$work/FIXLOG.DEV"

"$root/$dir/fixlog-sim" --baud 4800 --rate 1 "${sim_options[@]}" "$work/gps" >"$work/sim.log" 2>&1 &
sim=$!
for _ in $(seq 50); do [ -e "$work/gps" ] && break; sleep 0.1; done
[ -e "$work/gps" ] || die "fixlog-sim did not start"

tmux -L "$sock" -f /dev/null new-session -d -s m -x 80 -y 25 -c "$work" \
  "env -i PATH=/usr/bin:/bin HOME=$work TERM=xterm-256color LANG=C.UTF-8 PS1='$ ' bash --norc --noprofile"
tmux -L "$sock" set-option -g status off >/dev/null
wait_screen '\$' 5
# Everything the pane receives from now on: the program's terminal output.
tmux -L "$sock" pipe-pane -t m -O "cat >> '$work/terminal.out'"
tmux -L "$sock" send-keys -t m "/usr/bin/time -v -o time.txt '$root/$dir/fixlog'; echo \$? > status" Enter

wait_screen 'Enter sampling frequency' 15
tmux -L "$sock" send-keys -t m 1 Enter
wait_screen 'Enter file to store data' 5
tmux -L "$sock" send-keys -t m SURVEY Enter
wait_screen 'decimal degrees' 5
tmux -L "$sock" send-keys -t m N Enter
wait_screen 'Enter header info' 5
tmux -L "$sock" send-keys -t m Enter

shell=$(tmux -L "$sock" display-message -p -t m '#{pane_pid}')
timer=$(pgrep -P "$shell" -x time) || die "/usr/bin/time not running"
pid=$(pgrep -P "$timer" -x fixlog) || die "fixlog not running"
deadline=$((SECONDS + 15))
until (($(records) >= 1)); do
  ((SECONDS < deadline)) || die "no record within 15 s"
  sleep 0.1
done

# The steady state: from the first completed record on, for the set time.
cpu0=$(cpu_seconds "/proc/$pid/stat")
main0=$(cpu_seconds "/proc/$pid/task/$pid/stat")
bytes0=$(stat -c %s "$work/terminal.out")
records0=$(records)
start=$(date +%s.%N)
sleep "$seconds"
cpu1=$(cpu_seconds "/proc/$pid/stat")
main1=$(cpu_seconds "/proc/$pid/task/$pid/stat")
bytes1=$(stat -c %s "$work/terminal.out")
records1=$(records)
elapsed=$(echo "$(date +%s.%N) - $start" | bc)
rss_now=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status")

tmux -L "$sock" send-keys -t m C-z
deadline=$((SECONDS + 15))
until [ -s "$work/status" ]; do
  ((SECONDS < deadline)) || die "fixlog did not end after ^Z"
  sleep 0.1
done
status=$(cat "$work/status")
[ "$status" = 0 ] || die "fixlog ended with status $status"

field() { sed -n "s/^[[:space:]]*$1: //p" "$work/time.txt"; }
user=$(field 'User time (seconds)')
sys=$(field 'System time (seconds)')
rss=$(field 'Maximum resident set size (kbytes)')
wall=$(field 'Elapsed (wall clock) time (h:mm:ss or m:ss)')
total_records=$(records)
total_bytes=$(stat -c %s "$work/terminal.out")
minute_records=$((records1 - records0))
minute_bytes=$((bytes1 - bytes0))
((minute_records > 0)) || die "no record during the measured time"

{
  echo "Recording at 4800 baud, one fix a second, sampling every second, CLOCK = program, SOUND = off"
  ((${#sim_options[@]})) && echo "fixlog-sim options added: ${sim_options[*]}"
  printf 'steady state: %.1f s, %d records, CPU %.2f s (%.3f %% of one core)\n' "$elapsed" \
    "$minute_records" "$(echo "$cpu1 - $cpu0" | bc)" \
    "$(echo "($cpu1 - $cpu0) * 100 / $elapsed" | bc -l)"
  printf '  of which the main thread %.2f s, the other threads (serial arrival, terminal) %.2f s\n' \
    "$(echo "$main1 - $main0" | bc)" \
    "$(awk -v d="$(echo "($cpu1 - $cpu0) - ($main1 - $main0)" | bc)" 'BEGIN { print d < 0 ? 0 : d }')"
  printf 'terminal output in the steady state: %d bytes, %.1f bytes per record\n' \
    "$minute_bytes" "$(echo "$minute_bytes / $minute_records" | bc -l)"
  echo "whole run (start, questions, recording, end): wall $wall, user $user s, sys $sys s"
  echo "CPU of the whole run: $(echo "$user + $sys" | bc) s"
  echo "peak resident memory: $rss KiB (VmHWM before the end: $rss_now KiB)"
  printf 'terminal output of the whole run: %d bytes for %d records\n' "$total_bytes" \
    "$total_records"
} | tee "$out/program.txt"
cp "$work/time.txt" "$out/time.txt"
