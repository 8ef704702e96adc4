#!/usr/bin/env bash
# fixlog without a terminal: all four answers given (FIXLOG.DEV and options),
# stdin /dev/null, stdout a pipe. It records byte for byte what the
# interactive run records for the same stream and answers, says each event on
# stderr in one line (start, file, an unplug's outage and return, the end),
# and SIGTERM ends it with its last line whole and status 0.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_keys.sh"
source "$(dirname "$0")/lib_service.sh"

# The stream: the entry line, the first time record, then six fixes.
send_stream() {
  send_zda 184458
  send_zda 184459
  local second
  for second in 00 01 02 03 04 05; do
    send_gll "1845$second"
    send_zda "1845$second"
  done
}

# The interactive run, typed.
start_key_run 1 INTER N '"Pier 4, day 2"'
send_stream
wait_for_lines INTER.000 7
stop_recording

# Unattended: FIXLOG.DEV answers two questions, the options the other two
# and one of FIXLOG.DEV's again, and the option wins.
printf 'INTERVAL = 9\nDECIMAL = N\nHEADER = "Pier 4, day 2"\n' >>"$WORK/FIXLOG.DEV"
start_service --interval 1 --file svc
wait_for_stderr '^file opened SVC\.000$'
wait_for_port_open
send_stream
wait_for_lines SVC.000 7
cmp "$WORK/INTER.000" "$WORK/SVC.000" || fail "SVC.000 differs from the interactive run's INTER.000"
[ -s "$WORK/stdout" ] && fail "something was written to stdout: $(head -c 200 "$WORK/stdout" | cat -v)"
grep -q $'\x1b' "$WORK/stderr" && fail "stderr holds escape sequences"

# An unplug: the outage, the next file (its number depends on how many
# attempts the receiver's absence took), and the receiver back.
unplug
wait_for_stderr '^device-error '
rm -f "$WORK/feed"
start_feeder "$RECEIVER_LINK"
wait_until 15 "fixlog never opened the port again" service_holds_port
send_zda 184510
send_gll 184511
send_zda 184511
send_gll 184512
send_zda 184512
wait_for_stderr '^back recording again in SVC\.[0-9]{3} after an outage of [0-9]+ s$'
last=$(sed -n 's/^back recording again in \(SVC\.[0-9]*\) .*/\1/p' "$WORK/stderr")
wait_for_lines "$last" 2
# A position waiting for its time when the stop comes: its line is ended with
# the position's own time.
send_gll 184513
position_written() { [ "$(tail -c 20 "$WORK/$last")" = "4823.517 -12327.864 " ]; }
wait_until 5 "the position was not written" position_written
kill -TERM "$SERVICE_PID"
status=$(service_exit)
[ "$status" = 0 ] || fail "exit status $status after SIGTERM"
[ "$(tail -n 1 "$WORK/$last")" = $'4823.517 -12327.864 104513\r' ] ||
  fail "$last's last line is not whole: $(tail -c 40 "$WORK/$last" | od -c)"

# One line an event, in order, in the event log's words.
events=$(cut -d' ' -f1 "$WORK/stderr" | tr '\n' ' ')
[[ $events =~ ^start\ file\ answers\ .*device-error\ .*file\ .*back\ .*end\  ]] ||
  fail "stderr's events: $events"
grep -qx 'end stop signal (SIGTERM, SIGINT or SIGHUP)' "$WORK/stderr" || fail "no end line: $(cat "$WORK/stderr")"
echo "ok"
