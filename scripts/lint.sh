#!/usr/bin/env bash
# The source gates: every C++ file formatted as .clang-format says, every shell
# script clean under shellcheck, every include in the folders' order and no
# module including one that includes it back, ARCHITECTURE.md's list of the
# functions handed the whole Recorder as the code has them, the man
# pages clean under mandoc, and clang's thread-safety analysis clean on every
# file that takes a lock (a syntax-only pass, a few seconds). Prints what is
# wrong and exits 1.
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
bash scripts/check_recorder_list.sh || status=1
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
# Every file that names the annotated Mutex, each checked on its own.
mapfile -t locking < <(git ls-files 'src/*.cpp' 'src/*.h' 'tools/*.cpp' |
  xargs grep -l -E '\b(Mutex|MutexLock|GUARDED_BY|REQUIRES)\b' | grep -v 'thread_safety\.h$')
if ((${#locking[@]})); then
  alsa=()
  pkg-config --exists alsa 2>/dev/null && alsa=(-DFIXLOG_HAVE_ALSA=1)
  printf '%s\0' "${locking[@]}" |
    xargs -0 -P 4 -n 1 clang++ -std=c++20 -fsyntax-only -Wthread-safety -Werror \
      -Wno-pragma-once-outside-header "${alsa[@]}" -Isrc -x c++ || status=1
  echo "thread safety: ${#locking[@]} files checked"
fi
if ((status)); then echo "lint: failed" >&2; else echo "lint: clean"; fi
exit "$status"
