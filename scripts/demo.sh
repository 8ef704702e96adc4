#!/usr/bin/env bash
# Sets up the machine, builds FIXLOG and records from the simulated receiver in
# a fresh directory (demo/). Answer the four questions; Ctrl+Z ends.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/setup.sh
# Only the two programs the demo runs: the tests and benchmarks wait for scripts/test.sh.
echo "Building fixlog and fixlog-sim in build/ (a minute or so on a fresh machine)..."
bash scripts/build.sh --target fixlog --target fixlog-sim >/dev/null  # messages on stderr
echo "Built. Starting the simulated receiver and fixlog."
demo="$root/demo/run-$(date +%Y%m%d-%H%M%S)"
mkdir -p "$demo"
cp samples/FIXLOG.CFG "$demo/"
cat > "$demo/FIXLOG.DEV" <<DEV
COM1 = $demo/gps
CLOCK = program
SOUND = auto
DEV
"$root/build/fixlog-sim" --talker GP "$demo/gps" >"$demo/sim.log" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "$demo/gps" ] && break; sleep 0.1; done
cd "$demo"
"$root/build/fixlog" || true
echo "Data files are in $demo"
