#!/usr/bin/env bash
# FIXLOG stopped (SIGSTOP) for 10 s while a 10 Hz receiver goes on talking: what did not fit
# the port's buffer is lost on the way, which the event log tells as a `gap` with its length
# and row 17 shows; the stop is no time without a ZDA, so no "No ZDA" hint comes of it, and
# recording goes on.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_continuity.sh"

write_continuity_cfg 0 Y
write_dev
# A garbage line after every sentence (which intake drops) doubles the bytes, so the stop
# overflows the pseudo-terminal's buffer well within its 10 s.
start_sim --rate 10 --step 0.1 --baud 0 --garbage 1
start_terminal
# Without job control the pane's shell takes no notice of the stop: fixlog keeps the
# terminal and the shell goes on waiting for it to end.
send_keys "set +m" Enter
run_fixlog
answer_questions 1 stopped N ""
wait_for_lines STOPPED.000 20
pid=$(fixlog_pid)
resume_program() { kill -CONT "$pid" 2>/dev/null; }
CLEANUP_STEPS+=(resume_program)
kill -STOP "$pid"
sleep 10 # the stop itself, not a wait for an event
lines_before=$(grep -c $'\r$' "$WORK/STOPPED.000")
kill -CONT "$pid"

wait_for_file FIXLOG.LOG "^.* gap the receiver's time jumped [0-9.]+ s" 15
event=$(grep -E " gap the receiver's time jumped" "$WORK/FIXLOG.LOG")
(($(wc -l <<<"$event") == 1)) || fail "not one gap event: $event"
grep -Eq "from [0-9:]{8} to [0-9:]{8} UTC, with COM1 open: what it sent in between was lost$" \
  <<<"$event" || fail "gap event without its times: $event"
length=$(sed -E "s/.*jumped ([0-9]+)\.[0-9] s.*/\1/" <<<"$event")
((length >= 2 && length <= 11)) || fail "a gap of $length s after a stop of 10 s: $event"
wait_row 17 "^Gap of [0-9]+\.[0-9] s in the receiver's data at [0-9:]{8} UTC \(was FIXLOG stopped\?\)" 5
wait_for_lines STOPPED.000 $((lines_before + 20))
grep -q "No ZDA" "$WORK/FIXLOG.LOG" && fail "a No ZDA hint came of the stop: $(grep "No ZDA" "$WORK/FIXLOG.LOG")"
send_keys C-z
status=$(wait_for_exit 10)
[ "$status" = 0 ] || fail "exit status $status"
echo "ok ($(sed -E 's/.*(jumped [0-9.]+ s).*/\1/' <<<"$event") after a stop of 10 s)"
