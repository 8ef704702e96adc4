#!/usr/bin/env bash
# A receiver on USB hands over each fix's sentences all at once, and one that is already
# talking when the port opens hands over the tail of a sentence first. Both record
# normally: nothing is lost, no device error, no data-error warning.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_recording.sh"

# Lines of a data file that end in CR LF after the header line.
records() { tail -n +2 "$WORK/$1" | grep -c $'\r$' || true; }

expect_clean_run() {
  local name=$1 minimum=$2
  [ ! -e "$WORK/$name.001" ] || fail "$name.001 was started: a device error"
  ! screen_text | grep -q "Warning: Data Error" || fail "the data-error warning is shown"
  local count
  count=$(records "$name.000")
  ((count >= minimum)) || fail "$name.000 holds $count records, fewer than $minimum"
}

write_standard_cfg "" 0 Y N 0 -8
write_dev "$WORK/gps"
start_terminal

# 30 fixes at 5 a second, each one burst of 600 to 1000 bytes (its sentences and a noise
# line after each, more than the 512-byte receive queue holds), one second of receiver time
# apart so that every record has a time of its own, sent once the port is open.
start_sim --burst --wait-open --garbage 1 --rate 5 --step 1 --count 30 --start 12:00:00 --date 21-12-1995
start_recording 1 burst n "Bursts"
deadline=$((SECONDS + 20))
while (($(records BURST.000) < 29 && SECONDS < deadline)); do sleep 0.2; done
expect_clean_run BURST 29
# Nothing lost: the times run on a second at a time.
tail -n +2 "$WORK/BURST.000" | grep -o '[0-9]\{6\}'$'\r$' | tr -d '\r' | awk '
  NR > 1 && $1 != prev + 1 { bad = 1 } { prev = $1 } END { exit bad }' ||
  fail "records were skipped: $(tail -n +2 "$WORK/BURST.000" | tr '\r' ' ')"
send_keys C-z
[ "$(wait_for_exit 10)" = 0 ] || fail "exit status after Ctrl+Z"
kill "${SIM_PIDS[-1]}" 2>/dev/null || true

# Already talking when the port opens, and cut two characters before a line end: the
# first line the program reads is «XX», which is noise, not a device error.
rm -f "$WORK/status"
send_keys "clear" Enter
start_sim --burst --cut -2 --rate 5 --step 1 --start 13:00:00 --date 21-12-1995
start_recording 1 cut n "Cut"
deadline=$((SECONDS + 20))
while (($(records CUT.000) < 5 && SECONDS < deadline)); do sleep 0.2; done
expect_clean_run CUT 5
send_keys C-z
[ "$(wait_for_exit 10)" = 0 ] || fail "exit status after Ctrl+Z"
echo "ok"
