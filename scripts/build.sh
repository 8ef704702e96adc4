#!/usr/bin/env bash
# Builds FIXLOG. Usage: scripts/build.sh [--sanitize]  (build dir: build or build-asan)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
flags=()
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  flags=(-DFIXLOG_SANITIZE=ON -DFIXLOG_BENCHMARKS=OFF)
fi
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir"
echo "$dir"
