#!/usr/bin/env bash
# CORRECTIONS = ntrip://... against a real caster (RTKLIB's str2str on the loopback): a wrong
# password and an unknown mountpoint are said on row 17; the right ones bring the caster's
# RTCM 3 frames to the RTK receiver (fixlog-sim --rtk), which turns fixed, so MINFIX = fixed
# records, and only fixed ones; the caster stopped, the receiver falls back to float while
# recording goes on, and once the caster is back the corrections resume. The password is
# in no file but FIXLOG.DEV, on no screen and in no crash's output.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_network.sh"
source "$(dirname "$0")/lib_corrections.sh"

PASSWORD=Pw-9f3xQ7-secret
port=$(free_port)
start_caster "$port" rover "$PASSWORD" FIXLOG
write_standard_cfg "" 0 Y N 0 0
start_sim --rtk --baud 9600
start_terminal
record_terminal

# dev CORRECTIONS-URL [MINFIX]: FIXLOG.DEV for one run.
dev() {
  write_dev
  printf 'CORRECTIONS = %s\n' "$1" >>"$WORK/FIXLOG.DEV"
  [ -z "${2:-}" ] || printf 'MINFIX = %s\n' "$2" >>"$WORK/FIXLOG.DEV"
}
screens=0
keep_screen() {
  screens=$((screens + 1))
  screen_text >"$WORK/screen.$screens"
}
end_run() {
  keep_screen
  send_keys C-z
  [ "$(wait_for_exit 10)" = 0 ] || fail "exit status after Ctrl+Z"
  send_keys clear Enter
}

# A wrong password: the caster's 401, said with the user's name; the receiver stays float
# and MINFIX = fixed keeps every record back.
dev "ntrip://rover:wrong-$PASSWORD@127.0.0.1:$port/FIXLOG" fixed
start_recording 1 refused n ""
wait_row 17 '^Corrections: the caster refused user "rover": wrong user or password \(401\)' 15
wait_for_file FIXLOG.LOG ' corrections ntrip://rover@127\.0\.0\.1:[0-9]+/FIXLOG: the caster refused' 5
[ ! -s "$WORK/REFUSED.000" ] || fail "records while the receiver was float: $(cat "$WORK/REFUSED.000")"
end_run

# A mountpoint the caster does not have: it answers with its source table.
dev "ntrip://rover:$PASSWORD@127.0.0.1:$port/NOPE" fixed
start_recording 1 nomount n ""
wait_row 17 '^Corrections: mountpoint NOPE is not on this caster \(it sent its source table\)' 15
end_run

# The right mountpoint: the receiver turns fixed and MINFIX = fixed records, fixed only.
dev "ntrip://rover:$PASSWORD@127.0.0.1:$port/FIXLOG" fixed
start_recording 1 fixed n ""
wait_for_file sim.log 'corrections arriving' 20
wait_for_lines FIXED.000 3 20
wait_row 17 '^RTK fixed .*  RTCM [0-9]+ s old  [0-9]+ B/s$' 10
[ "$(qualities FIXED.000 | sort -u)" = 4 ] || fail "a record not fixed: $(qualities FIXED.000 | tr '\n' ' ')"
end_run

# The caster stopped and started again, without MINFIX: recording never pauses; the receiver
# goes float without corrections and fixed again once they are back.
dev "ntrip://rover:$PASSWORD@127.0.0.1:$port/FIXLOG"
start_recording 1 outage n ""
last_quality_is() { [ "$(qualities OUTAGE.000 | tail -1)" = "$1" ]; }
wait_until 20 "no fixed record" last_quality_is 4
arrived=$(grep -c 'corrections arriving' "$WORK/sim.log")
stop_caster
wait_row 17 '^Corrections: ' 15
wait_until 20 "the receiver never fell back to float" last_quality_is 5
lines=$(grep -c $'\r$' "$WORK/OUTAGE.000")
wait_for_lines OUTAGE.000 $((lines + 2)) 15
start_caster "$port" rover "$PASSWORD" FIXLOG
# The wait between attempts has grown to a few seconds by now.
wait_until 40 "corrections did not resume" last_quality_is 4
no_caster_fault() { ! row_matches 17 "^Corrections: "; }
wait_until 10 "row 17 kept the caster's fault" no_caster_fault
# The receiver said so: corrections stopped, then arriving again.
arrivals() { (($(grep -c 'corrections arriving' "$WORK/sim.log") > arrived)); }
wait_until 10 "" arrivals || fail "sim.log: $(cat "$WORK/sim.log")"
grep -q 'corrections stopped' "$WORK/sim.log" || fail "sim.log: $(cat "$WORK/sim.log")"
# Recording never paused: a record every second of the receiver's time, through the outage.
awk -F, 'NR > 1 { split($3, t, ":"); s = t[1] * 3600 + t[2] * 60 + t[3]
                  if (NR > 2 && s - last != 1 && s - last != -86399) { print "gap after " last; exit 1 }; last = s }' \
  "$WORK/OUTAGE.000.csv" || fail "the records paused: $(cut -d, -f3,6 "$WORK/OUTAGE.000.csv" | tr '\n' ' ')"
(($(qualities OUTAGE.000 | wc -l) >= 6)) || fail "too few records to tell"
keep_screen
# A crash, without a core: nothing it prints holds the password either.
kill -SEGV "$(fixlog_pid)"
wait_for_exit 10 >/dev/null
keep_screen
stop_terminal_recording

leaks=$(find "$WORK" -path "$WORK/caster" -prune -o -type f ! -name FIXLOG.DEV -print0 |
  xargs -0 grep -laF -- "$PASSWORD" || true)
[ -z "$leaks" ] || fail "the password is in: $leaks"
# The checks above looked where it could be: the screens and the terminal's bytes are there.
for capture in terminal.log screen.4 FIXLOG.LOG; do
  [ -s "$WORK/$capture" ] || fail "the capture $capture is missing"
done
grep -qF "rover" "$WORK/terminal.log" || fail "the terminal capture holds no user name"
