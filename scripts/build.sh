#!/usr/bin/env bash
# Builds FIXLOG with warnings as errors and prints the build directory.
# Usage: scripts/build.sh [--sanitize | --tsan] [--target NAME]...
#   (no option: build/; --sanitize: ASan+UBSan in build-asan/; --tsan: ThreadSanitizer in build-tsan/)
#   --target: build only these targets (e.g. fixlog fixlog-sim), not the tests and benchmarks
# The compiler's messages go to stderr, so a caller that keeps the directory
# from stdout still shows why a build failed.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
flags=(-DFIXLOG_WERROR=ON)
targets=()
while (($#)); do
  case "$1" in
    # The sanitizers' reports name lines: those builds keep debug information.
    --sanitize) dir=build-asan; flags+=(-DFIXLOG_SANITIZE=ON -DFIXLOG_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
    --tsan) dir=build-tsan; flags+=(-DFIXLOG_TSAN=ON -DFIXLOG_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
    --target) (($# > 1)) || { echo "usage: --target NAME" >&2; exit 2; }; targets+=(--target "$2"); shift ;;
    *) echo "usage: scripts/build.sh [--sanitize | --tsan] [--target NAME]..." >&2; exit 2 ;;
  esac
  shift
done
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >&2
cmake --build "$dir" "${targets[@]}" >&2
echo "$dir"
