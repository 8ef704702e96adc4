#!/usr/bin/env bash
# Every function definition that is handed the whole Recorder is listed, with
# why, in ARCHITECTURE.md's table under "Who is handed the whole Recorder", and
# the table lists no other: a function that comes to take the Recorder is
# written down, and one that no longer does is struck. Tests and benchmarks
# are left out. Prints what differs and exits 1.
set -euo pipefail
cd "$(dirname "$0")/.."

# "FILE FUNCTION" for each definition in the program's sources whose
# parameters name Recorder& (a definition starts in the first column).
in_code() {
  git ls-files -co --exclude-standard 'src/*.cpp' | sort -u | grep -v -e '_test\.cpp$' -e '_bench\.cpp$' |
    while IFS= read -r file; do
      sed -n 's/^[A-Za-z].*[^A-Za-z0-9_:]\([A-Za-z_][A-Za-z0-9_:]*\)(\(.*[^A-Za-z0-9_]\)\{0,1\}Recorder&.*/\1/p' \
        "$file" | sed "s|^|${file#src/} |"
    done | sort
}

# The same from the table's rows: the file cell is left empty on the rows
# after its first.
in_table() {
  awk -F'|' '
    /^### Who is handed the whole Recorder/ { section = 1; next }
    section && /^#/ { exit }
    section && /^\| file \| function/ { table = 1; next }
    table && /^\|---/ { next }
    table && /^\|/ {
      file = $2; name = $3
      gsub(/[ `]/, "", file); gsub(/[ `]/, "", name)
      if (file != "") current = file
      print current " " name
      next
    }
    table { exit }
  ' ARCHITECTURE.md | sort
}

differences=$(diff <(in_code) <(in_table) |
  sed -n 's/^< \(.*\)/takes the Recorder, not in the table: \1/p; s/^> \(.*\)/in the table, takes no Recorder: \1/p' ||
  true)
if [[ -n $differences ]]; then
  echo "$differences" >&2
  echo "ARCHITECTURE.md's list of the functions handed the whole Recorder: out of date" >&2
  exit 1
fi
echo "functions handed the whole Recorder: $(in_code | wc -l), each listed"
