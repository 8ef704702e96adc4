#!/usr/bin/env bash
# 30 recordings killed with SIGKILL at random moments: every complete line left in the
# data files is a well-formed record of the fixes sent, one record per fix with none
# missing before the last CR LF, and at most the last line is cut short; every group of
# a complete line has its quality row and no row is torn. One more recording, under
# strace, makes at most one quality-file sync a second and one data-file sync a record.
# Six recordings run side by side (unattended: no terminal, the answers given as options), so the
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
    python3 "$(dirname "$0")/rows_check.py" "$WORK/$run/KILL.000" "$WORK/$run/KILL.000.csv" \
      >/dev/null || fail "$run: the quality rows"
    lines=$((lines + $(grep -c $'\r$' "$WORK/$run/KILL.000" || true)))
  done
done
((lines >= KILLS)) || fail "only $lines complete lines in $KILLS recordings"

# The syncs, counted by strace over some 3 s at 10 fixes a second.
run=traced
mkdir "$WORK/$run"
cp "$WORK/FIXLOG.CFG" "$WORK/$run/"
printf 'COM1 = %s\nCLOCK = program\nSOUND = off\n' "$WORK/$run/gps" >"$WORK/$run/FIXLOG.DEV"
start_sim --path "$WORK/$run/gps" --baud 0 --rate 10 --replay "$WORK/fixes.nmea"
(cd "$WORK/$run" && exec strace -f -tt -e trace=openat,fdatasync -o "$WORK/strace.out" \
  "$FIXLOG_BIN" --interval 1 --file kill --decimal N --header "" </dev/null >/dev/null 2>&1) &
traced=$!
wait_for_path "$WORK/$run/KILL.000" 20
wait_for_lines "$run/KILL.000" 30 30
# The stop goes to fixlog itself, strace's child; strace ends with it.
kill -TERM "$(pgrep -P "$traced" -x fixlog)"
wait "$traced" 2>/dev/null || true
unplug
records=$(grep -c $'\r$' "$WORK/$run/KILL.000")
read -r data_syncs quality_syncs < <(python3 "$(dirname "$0")/rows_check.py" --syncs \
  "$WORK/strace.out" KILL.000 KILL.000.csv) || fail "the syncs"
((data_syncs <= records + 1)) || fail "$data_syncs data-file syncs for $records records"
((quality_syncs < records / 2)) || fail "$quality_syncs quality-file syncs for $records records"
echo "ok: $lines complete lines; $records records traced: $data_syncs data syncs, $quality_syncs quality syncs"
