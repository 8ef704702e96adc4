#!/usr/bin/env bash
# Sets up what the two programs need, builds fixlog and fixlog-sim and records
# from the simulated receiver in a fresh directory (demo/). Answer the four
# questions; Ctrl+Z ends.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/setup.sh --programs
# Only the two programs the demo runs, in a build of their own: the tests, the
# benchmarks and the export tool wait for scripts/test.sh.
bin=$root/build-demo
echo "Building fixlog and fixlog-sim in build-demo/ (a minute or so on a fresh machine)..."
cmake -S . -B "$bin" -G Ninja -DFIXLOG_WERROR=ON -DFIXLOG_TESTS=OFF -DFIXLOG_BENCHMARKS=OFF \
  -DFIXLOG_EXPORT=OFF >/dev/null
cmake --build "$bin" --target fixlog fixlog-sim >/dev/null  # messages on stderr
echo "Built. Starting the simulated receiver and fixlog."
demo="$root/demo/run-$(date +%Y%m%d-%H%M%S)"
mkdir -p "$demo"
cp samples/FIXLOG.CFG "$demo/"
cat > "$demo/FIXLOG.DEV" <<DEV
COM1 = $demo/gps
CLOCK = program
SOUND = auto
DEV
"$bin/fixlog-sim" --talker GP "$demo/gps" >"$demo/sim.log" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "$demo/gps" ] && break; sleep 0.1; done
cd "$demo"
"$bin/fixlog" || true
echo "Data files are in $demo"
