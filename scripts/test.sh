#!/usr/bin/env bash
# Sets up the machine, builds FIXLOG and runs every test (unit and end-to-end).
# Usage: scripts/test.sh [--sanitize | --tsan]
#   --sanitize: everything under AddressSanitizer and UndefinedBehaviorSanitizer
#   --tsan: the unit tests under ThreadSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
dir=$(bash scripts/build.sh "$@")
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
only=()
[ "${1:-}" = "--tsan" ] && only=(-LE e2e)
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" "${only[@]}"
