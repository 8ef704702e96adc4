#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, build-fuzz/) and runs them.
# Usage: scripts/fuzz.sh [TARGET|all] [SECONDS]   (default: all targets, 60 s each)
# TARGET is a name from fuzz/ without its fuzz_ prefix, e.g. recorder.
# Every input of fuzz/crashes/TARGET is run first: each is a finding that was
# fixed and must stay fixed. The committed seeds in fuzz/corpus/TARGET are
# copied into build-fuzz/corpus/TARGET, which grows as the fuzzer learns.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-all}
seconds=${2:-60}
dir=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DFIXLOG_FUZZ=ON -DFIXLOG_BENCHMARKS=OFF >&2
targets=()
if [ "$target" = all ]; then
  for source in fuzz/fuzz_*.cpp; do
    name=$(basename "$source" .cpp)
    targets+=("${name#fuzz_}")
  done
else
  [ -f "fuzz/fuzz_$target.cpp" ] || { echo "no fuzz target $target" >&2; exit 2; }
  targets=("$target")
fi
cmake --build "$dir" -j "${FUZZ_JOBS:-6}" --target "${targets[@]/#/fuzz_}" >&2

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
printf '%-16s %12s\n' target executions
for name in "${targets[@]}"; do
  binary=$dir/fuzz/fuzz_$name
  corpus=$dir/corpus/$name
  artifacts=$dir/artifacts/$name
  mkdir -p "$corpus" "$artifacts"
  if [ -d "fuzz/corpus/$name" ]; then cp -n fuzz/corpus/"$name"/* "$corpus"/ 2>/dev/null || true; fi
  if [ -d "fuzz/crashes/$name" ] && [ -n "$(ls -A "fuzz/crashes/$name")" ]; then
    "$binary" -runs=1 fuzz/crashes/"$name"/* >"$dir/$name.crashes.log" 2>&1 ||
      { cat "$dir/$name.crashes.log" >&2; echo "fuzz_$name: a known finding is back" >&2; exit 1; }
  fi
  log=$dir/$name.log
  if ! "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "fuzz_$name: finding in $artifacts (log: $log)" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  printf '%-16s %12s\n' "$name" "${runs:-?}"
done
