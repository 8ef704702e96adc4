#!/usr/bin/env bash
# A service manager's notify socket, bound by the test as NOTIFY_SOCKET: READY=1
# once the data file and the port are open, STATUS= with the file, WATCHDOG=1
# kept up at the watchdog's pace while the receiver is silent, STOPPING=1 at the
# end of a SIGTERM; in that order. Stderr says the receiver is silent.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_keys.sh"
source "$(dirname "$0")/lib_service.sh"

# The manager's side: every datagram as one line (its line ends as "|"),
# stamped with the receiving moment in milliseconds.
python3 -c '
import os, socket, sys, time
s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
s.bind(sys.argv[1])
with open(sys.argv[2], "a", buffering=1) as out:
    while True:
        message = s.recv(4096).decode(errors="replace").replace("\n", "|")
        out.write("%d %s\n" % (time.monotonic() * 1000, message))
' "$WORK/notify" "$WORK/notes" &
MANAGER=$!
stop_manager() { kill "$MANAGER" 2>/dev/null || true; wait "$MANAGER" 2>/dev/null || true; }
CLEANUP_STEPS+=(stop_manager)
wait_for_path "$WORK/notify" 5

write_standard_cfg "" 0
write_dev "$RECEIVER_LINK"
start_feeder "$RECEIVER_LINK"
# A watchdog of 3 s: a keep-alive every 1.5 s.
WATCHDOG_MS=3000
NOTIFY_SOCKET=$WORK/notify WATCHDOG_USEC=$((WATCHDOG_MS * 1000)) \
  start_service --interval 1 --file note --decimal N --header ""
notes_hold() { grep -Eq -- "$1" "$WORK/notes" 2>/dev/null; }
wait_until 15 "no READY=1" notes_hold ' READY=1\|STATUS=recording; file NOTE\.000, '
service_holds_port || fail "READY=1 before the port was open"
[ -e "$WORK/NOTE.000" ] || fail "READY=1 before the data file was open"

# The receiver says nothing: the keep-alives go on all the same.
keep_alives() { grep -c ' WATCHDOG=1$' "$WORK/notes" || true; }
enough_keep_alives() { (($(keep_alives) >= 5)); }
wait_until 30 "fewer than 5 keep-alives" enough_keep_alives
# Nobody watches row 17: stderr says the receiver has gone quiet.
wait_for_stderr '^silence no data from COM1 \(.*\) for [0-9]+ s$'
kill -TERM "$SERVICE_PID"
status=$(service_exit)
[ "$status" = 0 ] || fail "exit status $status after SIGTERM"
wait_until 5 "no STOPPING=1" notes_hold ' STOPPING=1\|STATUS=stopping '

# In order: READY before every status and the stop last; no two keep-alives
# after READY further apart than the watchdog allows.
awk -v limit="$WATCHDOG_MS" '
  / READY=1/ { ready = NR; last = $1 }
  / STATUS=/ && !ready { print "STATUS before READY: " $0; bad = 1 }
  / WATCHDOG=1$/ && ready { if ($1 - last > limit) { print "a gap of " $1 - last " ms"; bad = 1 } last = $1 }
  / STOPPING=1/ { stopping = NR }
  END {
    if (!ready) { print "no READY"; bad = 1 }
    if (stopping != NR) { print "STOPPING=1 is not the last message"; bad = 1 }
    exit bad
  }' "$WORK/notes" || fail "the messages: $(cat "$WORK/notes")"
echo "ok"
