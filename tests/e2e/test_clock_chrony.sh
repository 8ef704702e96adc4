#!/usr/bin/env bash
# CLOCK = chrony:PATH against a real chronyd (Debian's chrony, started by the test with -x, so
# the machine's clock is never touched): every time record's sample reaches chronyd's SOCK
# reference clock with the receiver's offset from the machine; chronyd stopped is a notice on
# row 17 and one line in the event log while recording goes on; chronyd back, samples resume.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_clock.sh"

write_standard_cfg "" 0 Y N 0 0
write_dev
printf 'CLOCK = chrony:%s\n' "$CHRONY_SOCK" >>"$WORK/FIXLOG.DEV"
sed -i '/^CLOCK = program$/d' "$WORK/FIXLOG.DEV"
start_chronyd
# The receiver's clock runs 4 to 5 s ahead of the machine's: it starts at the second that
# is 5 s from now, a fraction of a second before the simulator starts.
ahead=$(date -u -d '+5 seconds' '+%H:%M:%S %Y-%m-%d')
start_sim --baud 9600 --start "${ahead% *}" --date "${ahead#* }"
start_terminal
start_recording 1 clock n ""
wait_for_lines CLOCK.000 3
# chronyd sees the machine's clock 4 to 5 s behind the receiver (a loaded machine reads an
# epoch later, which only makes the offset smaller); the clock itself never moves.
wait_until 20 "chronyd never took a sample 4-5 s ahead" chrony_sampled -5.05 -3.5

# chronyd stopped: the samples are refused, said once, and recording goes on.
stop_chronyd
wait_row 17 "^Clock samples not taken: no chronyd listening at /" 10
lines=$(grep -c $'\r$' "$WORK/CLOCK.000")
wait_for_lines CLOCK.000 $((lines + 3)) 15
row_matches 17 "^Clock samples not taken" || fail "row 17 is [$(screen_row 17)]"

# chronyd back: the samples go again, the notice is gone.
start_chronyd
wait_until 20 "samples did not resume" chrony_sampled -5.05 -3.5
no_clock_notice() { ! row_matches 17 "^Clock samples"; }
wait_until 5 "row 17 kept the notice" no_clock_notice
lines=$(grep -c $'\r$' "$WORK/CLOCK.000")
wait_for_lines CLOCK.000 $((lines + 2)) 15
[ "$(grep -c ' clock samples not taken: no chronyd listening at ' "$WORK/FIXLOG.LOG")" = 1 ] ||
  fail "the refusal was not logged once: $(grep ' clock ' "$WORK/FIXLOG.LOG")"
grep -q " clock samples reach $CHRONY_SOCK again" "$WORK/FIXLOG.LOG" || fail "no resumption logged"

send_keys C-z
[ "$(wait_for_exit 10)" = 0 ] || fail "exit status after Ctrl+Z"
