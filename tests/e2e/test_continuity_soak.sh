#!/usr/bin/env bash
# The ledger soak, CI-sized by default: a receiver at SOAK_RATE fixes a second whose clock
# runs 60 times the wall clock, rotation every minute of its time (about one file a
# second), for SOAK_SECONDS of wall time (scripts/soak.sh runs it for 12 minutes: 12 h of
# receiver time). On a serial port (SOAK_SOURCE=serial, the default) the receiver is
# unplugged and plugged in again; over TCP (SOAK_SOURCE=tcp) the source is a bridge that is
# stopped and started again; on either the operator pauses and resumes, each at a random
# moment. Every fix recorded is in exactly one record line, in order, across all files; every
# fix missing was sent while an unplug, a restart or a pause kept the port closed (or within a
# second of its start and two of its end); no data file is empty and none was written over;
# the program's descriptors, threads and memory end where they began.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_continuity.sh"
source "$(dirname "$0")/lib_network.sh"

SOAK_SECONDS=${SOAK_SECONDS:-100}
SOURCE=${SOAK_SOURCE:-serial}
case "$SOURCE" in
  serial) INTERRUPTIONS=${SOAK_UNPLUGS:-4} ;;
  tcp) INTERRUPTIONS=${SOAK_RESTARTS:-2} ;;
  *) fail "SOAK_SOURCE is serial or tcp, not $SOURCE" ;;
esac
PAUSES=${SOAK_PAUSES:-2}
# Fixes a second; the receiver's clock runs 60 times the wall clock at any rate.
RATE=${SOAK_RATE:-10}
LOG_STEP=$((60 / RATE))
LOG_START=0
# shellcheck disable=SC2034 # read by start_replay
RECEIVER_RATE=$RATE
events=$WORK/events # "from to" in wall seconds (since the start) of each closed-port window

write_continuity_cfg 1 Y
if [ "$SOURCE" = tcp ]; then
  port=$(free_port)
  write_dev "tcp://127.0.0.1:$port"
else
  write_dev
fi
start_terminal
now() { awk -v t="$(date +%s.%N)" -v s="$STARTED" 'BEGIN { printf "%.2f", t - s }'; }

# One replay segment from fix K on: "K START" in segments, START the wall second (since the
# start) of its fix K. The simulator on the serial port sends from its start; the bridge from
# the moment the program connects to it, which record_segment waits for.
next_fix=0
start_segment() {
  make_log "$WORK/seg.nmea" "$next_fix" $((SOAK_SECONDS * RATE + 200))
  if [ "$SOURCE" = tcp ]; then
    rm -f "$WORK/started"
    start_paced_server "$port" "$WORK/seg.nmea" "$RATE" "$WORK/started"
  else
    echo "$next_fix $(now)" >>"$WORK/segments"
    start_replay "$WORK/seg.nmea"
  fi
}
record_segment() {
  [ "$SOURCE" = tcp ] || return 0
  wait_until 10 "the program did not connect to the restarted source" test -s "$WORK/started"
  awk -v t="$(cat "$WORK/started")" -v s="$STARTED" -v k="$next_fix" 'BEGIN { printf "%d %.2f\n", k, t - s }' \
    >>"$WORK/segments"
}
# The end of a closed-port window: when the source was back.
segment_start() { tail -1 "$WORK/segments" | cut -d' ' -f2; }
# The fix the running segment sends now, plus a margin: the next segment starts after it.
advance_next_fix() {
  local k0 t0
  read -r k0 t0 < <(tail -1 "$WORK/segments")
  next_fix=$(awk -v k="$k0" -v t="$t0" -v n="$(now)" -v r="$RATE" 'BEGIN { print k + int((n - t) * r) + 20 }')
}

not_paused() { ! screen_matches "\*\*\*\*\* Paused \*\*\*\*\*"; }

STARTED=$(date +%s.%N)
start_segment
run_fixlog
answer_questions 1 soak N ""
record_segment
wait_for_path "$WORK/SOAK.002" 20 # recording, and rotating
pid=$(fixlog_pid)
usage() { echo "$(find /proc/"$pid"/fd -mindepth 1 | wc -l) $(awk '/^Threads/ { print $2 }' /proc/"$pid"/status)"; }
rss() { awk '/^VmRSS/ { print $2 }' /proc/"$pid"/status; }
read -r fds_before threads_before < <(usage)
rss_before=$(rss)

events_total=$((INTERRUPTIONS + PAUSES))
gap=$((SOAK_SECONDS / (events_total + 1)))
for ((i = 1; i <= events_total; i++)); do
  # A random moment: a third of the gap either side of the even spacing.
  sleep $((gap * 2 / 3 + RANDOM % (gap * 2 / 3 + 1)))
  from=$(now)
  if ((PAUSES > 0 && i % (events_total / PAUSES) == 0)); then
    send_keys C-p
    wait_for "\*\*\*\*\* Paused \*\*\*\*\*" 5
    sleep 1
    send_keys C-p
    wait_until 5 "the pause did not end" not_paused
    echo "$from $(now)" >>"$events"
  else
    advance_next_fix
    unplug
    sleep $((1 + RANDOM % 3))
    start_segment
    record_segment
    echo "$from $(segment_start)" >>"$events"
  fi
done
sleep 5
# The figures at the end of a recording run, not in a recovery wait.
read -r fds_after threads_after < <(usage)
rss_after=$(rss)
send_keys C-z
status=$(wait_for_exit 10)
[ "$status" = 0 ] || fail "exit status $status"

# The ledger: every data file in order, its fixes; each fix once, in increasing order.
all=$(find "$WORK" -maxdepth 1 -name 'SOAK.*' -printf '%f\n')
grep '~' <<<"$all" && fail "a file was kept as a backup: something was written over"
# The data files; each quality file SOAK.nnn.csv lies beside its data file.
files=$(grep -E '^SOAK\.[0-9]{3}$' <<<"$all" | sort -t. -k2,2n)
while read -r quality; do
  [ -e "$WORK/${quality%.csv}" ] || fail "quality file $quality without its data file"
done < <(grep -E '^SOAK\.[0-9]{3}\.csv$' <<<"$all")
: >"$WORK/ledger"
last_file=$(tail -1 <<<"$files")
while read -r file; do
  # The last file may have just begun when Ctrl+Z came.
  [ -s "$WORK/$file" ] || [ "$file" = "$last_file" ] || fail "empty data file $file"
  records "$file" | sed 's/^partial://; s/:.*//' | tr ' ' '\n' | sed -n 's/^P//p' >>"$WORK/ledger"
done <<<"$files"
awk 'NR > 1 && $1 <= prev { print "fix " $1 " after " prev; bad = 1 } { prev = $1 } END { exit bad }' \
  "$WORK/ledger" || fail "a fix recorded twice or out of order"
# Each gap between two recorded fixes lies in a window when the port was closed.
lost=$(awk -v events="$events" -v segments="$WORK/segments" -v rate="$RATE" '
  BEGIN {
    while ((getline line < events) > 0) { split(line, e, " "); from[++n] = e[1] - 1; to[n] = e[2] + 2 }
    while ((getline line < segments) > 0) { split(line, s, " "); k0[++m] = s[1]; t0[m] = s[2] }
  }
  function sentAt(k,   i) { for (i = m; i >= 1; i--) if (k >= k0[i]) return t0[i] + (k - k0[i]) / rate; return 0 }
  function segmentOf(k,   i) { for (i = m; i >= 1; i--) if (k >= k0[i]) return i; return 0 }
  NR > 1 && $1 > prev + 1 {
    first = prev + 1; last = $1 - 1
    if (segmentOf(first) != segmentOf(last)) { prev = $1; next }  # never sent: between segments
    a = sentAt(first); b = sentAt(last); covered = 0
    for (i = 1; i <= n; i++) if (a >= from[i] && b <= to[i]) covered = 1
    if (!covered) { print "fixes " first " to " last " (sent at " a " to " b " s) lost outside any unplug or pause" > "/dev/stderr"; bad = 1 }
    missing += last - first + 1
  }
  { prev = $1 }
  END { print missing + 0; exit bad }' "$WORK/ledger") || fail "fixes lost while the port was open"
((fds_after <= fds_before)) || fail "descriptors: $fds_before at the start, $fds_after at the end"
((threads_after <= threads_before)) || fail "threads: $threads_before at the start, $threads_after at the end"
# AddressSanitizer keeps freed memory in quarantine, so resident memory says nothing there.
if ! ldd "$FIXLOG_BIN" 2>/dev/null | grep -q libasan; then
  ((rss_after <= rss_before + 2048)) || fail "memory: ${rss_before} KiB at the start, ${rss_after} KiB at the end"
fi
echo "ok ($SOURCE: $(wc -l <<<"$files") files, $(wc -l <"$WORK/ledger") records, $lost fixes lost in $events_total closed-port windows; fds $fds_before/$fds_after, threads $threads_before/$threads_after, RSS $rss_before/$rss_after KiB)"
