#!/usr/bin/env bash
# An optimisation level named in CMAKE_CXX_FLAGS is the one every compile
# runs with: the build type's own -O must not come after it. Configures a
# throw-away tree and reads the compile commands it would run.
# Usage: tests/build_flags_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
tree=$(mktemp -d "${TMPDIR:-/tmp}/fixlog-flags.XXXXXX")
trap 'rm -rf "$tree"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# optimisation_levels BUILD_TYPE CXX_FLAGS: the distinct -O options of the
# compile commands of a tree configured so.
optimisation_levels() {
  rm -rf "$tree/build"
  cmake -S "$source_dir" -B "$tree/build" -G Ninja -DFIXLOG_BENCHMARKS=OFF \
    -DCMAKE_BUILD_TYPE="$1" -DCMAKE_CXX_FLAGS="$2" >/dev/null || fail "configure $1 '$2'"
  python3 - "$tree/build/compile_commands.json" <<'PY'
import json, sys
levels = {word for entry in json.load(open(sys.argv[1]))
          for word in entry["command"].split() if word.startswith("-O")}
print(" ".join(sorted(levels)))
PY
}

while read -r type flags expected; do
  [ "$flags" = - ] && flags=""
  got=$(optimisation_levels "$type" "$flags")
  [ "$got" = "$expected" ] || fail "$type with CMAKE_CXX_FLAGS '$flags': $got, expected $expected"
done <<'CASES'
Release - -O2
Release -O3 -O3
Release -Os -Os
RelWithDebInfo -O1 -O1
RelWithDebInfo - -O2
CASES
echo "ok"
