#!/usr/bin/env bash
# Replays every capture of real receivers (tests/e2e/captures, or FIXLOG_CAPTURES) whole
# through fixlog-sim into fixlog, paced and in bursts, in both output forms, and checks
# every record against gpsd's decoding of the same bytes. Prints one line a run and a
# total; exits 1 when a record disagrees with gpsd or a run records a fault.
# Usage: scripts/check_captures.sh [CAPTURE.log...]   (default: all of them)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FIXLOG_BUILD:-$root/build}
export FIXLOG_BIN=${FIXLOG_BIN:-$build/fixlog} FIXLOG_SIM=${FIXLOG_SIM:-$build/fixlog-sim}
if [ ! -x "$FIXLOG_BIN" ] || [ ! -x "$FIXLOG_SIM" ]; then
  echo "check_captures: build first (bash scripts/build.sh)" >&2
  exit 2
fi
# shellcheck source=tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh"
# shellcheck source=tests/e2e/lib_captures.sh
source "$root/tests/e2e/lib_captures.sh"
set +e

captures=("$@")
((${#captures[@]})) || captures=("$CAPTURES"/*.log)
runs=0 bad=0 records=0 silent=0 disagreements=0
for capture in "${captures[@]}"; do
  name=$(basename "$capture" .log)
  decode_capture "$capture" 0
  for form in N Y; do
    for pace in paced burst; do
      out=$(check_capture "$capture" "$form" "$pace")
      status=$?
      run=$WORK/$name/$form-$pace-position
      faults=$(($(grep -c device-error "$run/FIXLOG.LOG" 2>/dev/null || echo 0) - 1))
      files=$(find "$run" -name 'CAP.*' | wc -l)
      summary=$(head -1 <<<"$out")
      read -r n _ <<<"$summary"
      s=$(sed -n 's/.*(\([0-9]*\) with no gpsd fix.*/\1/p' <<<"$summary")
      d=$(sed -n 's/.*; \([0-9]*\) disagreements$/\1/p' <<<"$summary")
      runs=$((runs + 1)) records=$((records + ${n:-0})) silent=$((silent + ${s:-0}))
      disagreements=$((disagreements + ${d:-0}))
      verdict=ok
      if ((status != 0 || faults != 0 || files != 1)); then
        verdict="FAIL (status $status, $faults faults, $files files)"
        bad=$((bad + 1))
      fi
      printf '%-30s %s %-5s %s: %s\n' "$name" "$form" "$pace" "$verdict" "$summary"
      if [ "$verdict" != ok ] || [ -n "${FIXLOG_CAPTURES_VERBOSE:-}" ]; then
        tail -n +2 <<<"$out"
      fi
    done
  done
done
echo "${#captures[@]} captures, $runs runs, $records records checked, $silent at a second gpsd" \
  "reports no fix for, $disagreements disagreements, $bad runs failed"
((bad == 0))
