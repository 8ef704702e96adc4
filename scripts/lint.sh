#!/usr/bin/env bash
# The source gates: every C++ file formatted as .clang-format says, every shell
# script clean under shellcheck, every include in the folders' order, the man
# pages clean under mandoc. Prints what is wrong and exits 1.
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
# The man pages as they are installed (version and paths filled in), clean at
# mandoc's warning level.
for page in man/*.1; do
  problems=$(sed 's|@FIXLOG_VERSION@|0.0.0|; s|@FIXLOG_DOCDIR@|/usr/share/doc/fixlog|' "$page" |
    mandoc -T lint -W warning 2>&1) || true
  if [ -n "$problems" ]; then
    echo "$page: $problems" >&2
    status=1
  fi
done
if ((status)); then echo "lint: failed" >&2; else echo "lint: clean"; fi
exit "$status"
