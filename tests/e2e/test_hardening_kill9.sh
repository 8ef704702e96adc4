#!/usr/bin/env bash
# 30 recordings killed with SIGKILL at random moments: every complete line left in the
# data files is a well-formed record of the fixes sent, one record per fix with none
# missing before the last CR LF, and at most the last line is cut short. Six recordings
# run side by side (unattended: no terminal, the answers given as options), so the
# banner's pause is waited out five times rather than thirty.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_continuity.sh"

KILLS=30
AT_ONCE=6
make_log "$WORK/fixes.nmea" 0 1000
write_continuity_cfg 0 N

lines=0
for ((round = 0; round < KILLS / AT_ONCE; round++)); do
  pids=()
  for ((i = 0; i < AT_ONCE; i++)); do
    run=run$((round * AT_ONCE + i))
    mkdir "$WORK/$run"
    cp "$WORK/FIXLOG.CFG" "$WORK/$run/"
    printf 'COM1 = %s\nCLOCK = program\nSOUND = off\n' "$WORK/$run/gps" >"$WORK/$run/FIXLOG.DEV"
    start_sim --path "$WORK/$run/gps" --baud 0 --rate 10 --replay "$WORK/fixes.nmea"
    (cd "$WORK/$run" && exec "$FIXLOG_BIN" --interval 1 --file kill --decimal N --header "" \
      </dev/null >/dev/null 2>&1) &
    pids+=($!)
  done
  for ((i = 0; i < AT_ONCE; i++)); do
    run=run$((round * AT_ONCE + i))
    wait_for_path "$WORK/$run/KILL.000" 15
  done
  # Each one is killed at its own moment, up to 2.5 s into its recording.
  for ((i = 0; i < AT_ONCE; i++)); do
    sleep "0.$((RANDOM % 5))"
    { kill -KILL "${pids[i]}" && wait "${pids[i]}"; } 2>/dev/null || true
  done
  unplug
  for ((i = 0; i < AT_ONCE; i++)); do
    run=run$((round * AT_ONCE + i))
    names=$(records "$run/KILL.000")
    complete=$(grep -v '^partial:' <<<"$names" || true)
    if [ -n "$complete" ]; then
      expect_steady "$run/KILL.000" "$names"
    fi
    lines=$((lines + $(grep -c $'\r$' "$WORK/$run/KILL.000" || true)))
  done
done
((lines >= KILLS)) || fail "only $lines complete lines in $KILLS recordings"
echo "ok: $lines complete lines"
