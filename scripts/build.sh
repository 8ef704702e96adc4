#!/usr/bin/env bash
# Builds FIXLOG with warnings as errors and prints the build directory.
# Usage: scripts/build.sh [--sanitize | --tsan]
#   (no option: build/; --sanitize: ASan+UBSan in build-asan/; --tsan: ThreadSanitizer in build-tsan/)
# The compiler's messages go to stderr, so a caller that keeps the directory
# from stdout still shows why a build failed.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
flags=(-DFIXLOG_WERROR=ON)
case "${1:-}" in
  "") ;;
  --sanitize) dir=build-asan; flags+=(-DFIXLOG_SANITIZE=ON -DFIXLOG_BENCHMARKS=OFF) ;;
  --tsan) dir=build-tsan; flags+=(-DFIXLOG_TSAN=ON -DFIXLOG_BENCHMARKS=OFF) ;;
  *) echo "usage: scripts/build.sh [--sanitize | --tsan]" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >&2
cmake --build "$dir" >&2
echo "$dir"
