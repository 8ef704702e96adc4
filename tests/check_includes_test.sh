#!/usr/bin/env bash
# scripts/check_includes.sh fails on a back-arrow between modules and on
# nothing else: runs it on small trees of its own (a git repository each, as
# the check lists files through git) and reads its verdict and its words.
# Usage: tests/check_includes_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
tree=$(mktemp -d "${TMPDIR:-/tmp}/fixlog-includes.XXXXXX")
trap 'rm -rf "$tree"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A fresh tree holding the check and, for each "FILE INCLUDED..." argument,
# FILE under src/ including the headers named after it.
make_tree() {
  rm -rf "$tree/repo"
  mkdir -p "$tree/repo/scripts"
  cp "$source_dir/scripts/check_includes.sh" "$tree/repo/scripts/"
  git -C "$tree/repo" init -q
  local spec file included
  for spec in "$@"; do
    read -r file included <<<"$spec"
    mkdir -p "$tree/repo/src/$(dirname "$file")"
    : >"$tree/repo/src/$file"
    for included in $included; do
      echo "#include \"$included\"" >>"$tree/repo/src/$file"
    done
  done
}

# expect STATUS WORDS TREE...: the check on the tree exits STATUS and, when
# WORDS is not empty, says them.
expect() {
  local status=$1 words=$2 output got=0
  shift 2
  make_tree "$@"
  output=$(bash "$tree/repo/scripts/check_includes.sh" 2>&1) || got=$?
  [[ $got == "$status" ]] || fail "exit $got, not $status, for: $* -- $output"
  [[ -z $words || $output == *"$words"* ]] || fail "no \"$words\" for: $* -- $output"
}

# The modules of a folder include one another one way: kept.
expect 0 "module arrows: none back" \
  "recorder/recorder.h recorder/data_file.h state/recorder_state.h" \
  "recorder/data_file.h recorder/notice_line.h" \
  "recorder/data_file.cpp recorder/data_file.h recorder/notice_line.h" \
  "recorder/notice_line.h state/recorder_state.h" \
  "state/recorder_state.h"

# A source file that includes the header of a module which includes its own
# header back: the arrow and the way back are named.
expect 1 "recorder/data_file includes recorder/recorder, which includes it back: recorder/recorder -> recorder/data_file" \
  "recorder/recorder.h recorder/data_file.h" \
  "recorder/data_file.h" \
  "recorder/data_file.cpp recorder/data_file.h recorder/recorder.h"

# The way back through a third module counts too.
expect 1 "recorder/notice_line includes recorder/recorder, which includes it back: recorder/recorder -> recorder/data_file -> recorder/notice_line" \
  "recorder/recorder.h recorder/data_file.h" \
  "recorder/data_file.h recorder/notice_line.h" \
  "recorder/notice_line.h" \
  "recorder/notice_line.cpp recorder/notice_line.h recorder/recorder.h"

# Tests and benchmarks are not in the graph: a test of data_file may include
# what includes data_file.
expect 0 "module arrows: none back" \
  "recorder/recorder.h recorder/data_file.h" \
  "recorder/data_file.h" \
  "recorder/data_file_test.cpp recorder/data_file.h recorder/recorder.h" \
  "recorder/data_file_bench.cpp recorder/recorder.h"

echo "check_includes: back-arrows found and reported as expected"
