#!/usr/bin/env bash
# The source gates: every C++ file formatted as .clang-format says, every shell
# script clean under shellcheck, every include in the folders' order. Prints
# what is wrong and exits 1.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
status=0
mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.cc' '*.hpp')
if ((${#sources[@]})); then
  clang-format --dry-run -Werror "${sources[@]}" || status=1
fi
mapfile -t scripts < <({ git ls-files '*.sh'; echo .ci/run; } | sort -u)
shellcheck "${scripts[@]}" || status=1
bash scripts/check_includes.sh || status=1
if ((status)); then echo "lint: failed" >&2; else echo "lint: clean"; fi
exit "$status"
