#!/usr/bin/env bash
# The folders of src/ form one order: a file includes only its own folder and
# folders below it. The phase machine sits on top, then the Linux backends,
# which only the composition root (control/main.cpp) may include, the phases,
# the recorder context every phase is handed, the configuration, the console
# and the receiver link, the platform seams and the shared state at the bottom. The test doubles (src/testing) may
# see everything and be seen only by tests and benchmarks (*_test.cpp,
# *_bench.cpp); those keep the order too, so a test that runs the whole
# program lives in control/ beside the runner. A benchmark in control/ puts
# the real program together as main does, so it may see the Linux backends.
# Prints every include that goes against the order and exits 1.
set -euo pipefail
cd "$(dirname "$0")/.."
order=(testing control linux_backends acquisition setup operator continuity recorder config console receiver platform state)

rank_of() {
  local i
  for i in "${!order[@]}"; do
    if [[ ${order[$i]} == "$1" ]]; then
      echo "$i"
      return
    fi
  done
  echo -1
}

status=0
while IFS= read -r file; do
  folder=${file#src/}
  folder=${folder%%/*}
  own=$(rank_of "$folder")
  if ((own < 0)); then
    echo "$file: folder $folder has no place in the include order" >&2
    status=1
    continue
  fi
  while IFS= read -r included; do
    target=${included%%/*}
    [[ $target == "$folder" ]] && continue
    if [[ $target == testing ]]; then
      if [[ $file != *_test.cpp && $file != *_bench.cpp ]]; then
        echo "$file: includes $included, but only tests and benchmarks may see the test doubles" >&2
        status=1
      fi
      continue
    fi
    theirs=$(rank_of "$target")
    if ((theirs < 0)); then
      echo "$file: includes $included, whose folder has no place in the include order" >&2
      status=1
    elif [[ $target == linux_backends && $file != src/control/main.cpp && $file != src/control/*_bench.cpp ]]; then
      echo "$file: includes $included, but only control/main.cpp (and control's benchmarks) may see the Linux backends" >&2
      status=1
    elif ((theirs <= own)); then
      echo "$file: includes $included, but $target is not below $folder" >&2
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\/[^"]*\)".*/\1/p' "$file")
done < <(git ls-files -co --exclude-standard 'src/*.h' 'src/*.cpp')
if ((status)); then echo "include order: broken (order: ${order[*]})" >&2; else echo "include order: kept"; fi

# No back-arrow between modules, inside a folder as much as across folders. A
# module is a folder's files of one stem (data_file.h and data_file.cpp); a
# module that includes a header of another module which, directly or through
# others, includes the first back is reported with the way back. Tests and
# benchmarks are left out of the graph: nothing includes them, and they see
# their module from outside, as any user of it does.
module_arrows() {
  local file from to
  while IFS= read -r file; do
    from=${file#src/}
    from=${from%.*}
    while IFS= read -r to; do
      [[ $to == "$from" ]] || echo "$from $to"
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\/[^"]*\)\.h".*/\1/p' "$file")
  done < <(git ls-files -co --exclude-standard 'src/*.h' 'src/*.cpp' |
    grep -v -e '_test\.cpp$' -e '_bench\.cpp$')
}
back=$(module_arrows | sort -u | awk '
  { n[$1]++; out[$1, n[$1]] = $2; edge[NR] = $0 }
  # The way from `start` to `goal` along the arrows, empty when there is none.
  function way(start, goal,    queue, head, tail, seen, from, i, to, path) {
    head = 1; tail = 1; queue[1] = start; seen[start] = ""
    while (head <= tail) {
      from = queue[head++]
      for (i = 1; i <= n[from]; i++) {
        to = out[from, i]
        if (to in seen) continue
        seen[to] = from
        if (to == goal) {
          path = to
          while (to != start) { to = seen[to]; path = to " -> " path }
          return path
        }
        queue[++tail] = to
      }
    }
    return ""
  }
  END {
    for (e = 1; e <= NR; e++) {
      split(edge[e], pair, " ")
      path = way(pair[2], pair[1])
      if (path != "") print pair[1] " includes " pair[2] ", which includes it back: " path
    }
  }')
if [[ -n $back ]]; then
  echo "$back" >&2
  echo "module arrows: $(wc -l <<<"$back") back" >&2
  status=1
else
  echo "module arrows: none back"
fi
exit "$status"
