#!/usr/bin/env bash
# The event log on disk, and the one line on stderr that says what was wrong: a FIXLOG.CFG
# with LF line ends, a receiver port whose device does not exist, and a recording with a
# tag, a pause and Ctrl+Z, each event one line with the machine's UTC time and FIXLOG's clock.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_continuity.sh"

stamp='^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}Z [0-9]{2}:[0-9]{2}:[0-9]{2} '
# The events of the log without their two time stamps.
events() { cut -d' ' -f3- "$WORK/${1:-FIXLOG.LOG}"; }

# 1. LF-only lines: the report, then the reason below it once the terminal is restored.
printf 'FIXLOG 3.5\nreserved\n\nreserved\nCOM1\nport\n' >"$WORK/FIXLOG.CFG"
write_dev
start_terminal
run_fixlog
status=$(wait_for_exit 10)
[ "$status" = 2 ] || fail "exit status $status after the report"
reason="fixlog: FIXLOG.CFG line 1 ends in LF only: lines must end in CR LF"
report=$(screen_text | grep -n "^program\.$" | cut -d: -f1)
said=$(screen_text | grep -nF -- "$reason" | cut -d: -f1)
[ -n "$said" ] || fail "no stderr line for the LF-only file: $(screen_text)"
((said > report)) || fail "the reason came before the report ($said, $report)"
grep -Eq "${stamp}start FIXLOG [^ ]+; FIXLOG.DEV: COM1 = $WORK/gps, .*; FIXLOG.CFG not usable\$" \
  "$WORK/FIXLOG.LOG" || fail "start line: $(cat "$WORK/FIXLOG.LOG")"
[ "$(events | tail -1)" = "end bad configuration: ${reason#fixlog: }" ] ||
  fail "end line: $(events | tail -1)"

# 2. A port whose device is missing, automatic recovery off: the notice stays on the screen
# and the system's reason follows below it.
send_keys "clear" Enter
rm -f "$WORK/status" "$WORK/FIXLOG.LOG"
write_standard_cfg "" 30 N
write_dev no-gps  # relative: the line fits the screen
run_fixlog
answer_questions 1 survey N "Run M"
status=$(wait_for_exit 10)
[ "$status" = 3 ] || fail "exit status $status after the device error"
[ "$(link_row)" = "A device timeout or similar error has occurred." ] ||
  fail "row 16 is [$(screen_row 16)]"
screen_text | grep -qxF "fixlog: COM1 is no-gps: No such file or directory" ||
  fail "no stderr line for the missing device: $(screen_text)"
events | grep -qxF "device-error \"Device unavailable\" in open COM1: COM1 is no-gps: No such file or directory; automatic recovery is off: the program ends" ||
  fail "device-error line: $(events)"
[ "$(events | tail -1)" = "end device error, automatic recovery off" ] ||
  fail "end line: $(events | tail -1)"

# 3. A recording with a tag, a pause and Ctrl+Z, logged to the path FIXLOG.DEV names.
send_keys "clear" Enter
rm -f "$WORK/status" "$WORK/FIXLOG.LOG"
write_standard_cfg
write_dev
printf 'LOG = %s\n' "$WORK/run.log" >>"$WORK/FIXLOG.DEV"
start_sim --rate 4 --step 1 --start 18:45:00
run_fixlog
answer_questions 1 survey N "Run L"
wait_for_lines SURVEY.000 3
send_text "BUOY"
send_keys Enter
wait_for_file SURVEY.000 ' BUOY.$' 10
send_keys C-p
wait_for "\*\*\*\*\* Paused \*\*\*\*\*" 5
send_keys C-p
lines=$(grep -c $'\r$' "$WORK/SURVEY.000")
wait_for_lines SURVEY.000 $((lines + 2))
send_keys C-z
status=$(wait_for_exit 10)
[ "$status" = 0 ] || fail "exit status $status"
[ -e "$WORK/FIXLOG.LOG" ] && fail "FIXLOG.LOG written although LOG names another path"
log=$WORK/run.log
grep -Evq "$stamp" "$log" && fail "a line without its time stamps: $(grep -Ev "$stamp" "$log")"
got=$(events run.log | sed 's/^\(start\|answers\) .*/\1/')
# The SURVEY.000 of the run before (its header only) is kept, not emptied, and so is the
# quality file beside it.
expected=$(printf '%s\n' start "backup SURVEY.000 existed: kept as SURVEY.000.~1~" \
  "backup SURVEY.000.csv existed: kept as SURVEY.000.csv.~1~" "file opened SURVEY.000" answers "sentences position from GLL, time from ZDA" 'tag "BUOY" in SURVEY.000' pause resume "end Ctrl+Z")
[ "$got" = "$expected" ] || fail "events: $got"
file_is SURVEY.000.~1~ 'Run M\r\n' || fail "the earlier SURVEY.000 was not kept whole"
events run.log | grep -q "^start .*FIXLOG.CFG: port \"COM1\", options \"\", speed 4800," ||
  fail "start line without the settings: $(head -1 "$log")"
# The program clock follows the receiver: the tag's line carries the receiver's local time.
grep -Eq '^[^ ]+ 10:4[5-9]:[0-9]{2} tag ' "$log" || fail "tag line: $(grep ' tag ' "$log")"
screen_text | grep -q "^fixlog:" && fail "a stderr line after an ordinary end"

# 4. A LOG that names FIXLOG.DEV itself: nothing is written into it, recording goes on,
# and one line on stderr says why.
send_keys "clear" Enter
rm -f "$WORK/status" "$WORK/SURVEY.000"
write_dev
printf 'LOG = FIXLOG.DEV\n' >>"$WORK/FIXLOG.DEV"
cp "$WORK/FIXLOG.DEV" "$WORK/dev.before"
run_fixlog
answer_questions 1 survey N "Run D"
wait_for_lines SURVEY.000 2
send_keys C-z
status=$(wait_for_exit 10)
[ "$status" = 0 ] || fail "exit status $status with LOG = FIXLOG.DEV"
cmp -s "$WORK/dev.before" "$WORK/FIXLOG.DEV" || fail "FIXLOG.DEV written: $(cat "$WORK/FIXLOG.DEV")"
screen_text | grep -qxF "fixlog: the event log could not be written: FIXLOG.DEV: it is FIXLOG.DEV" ||
  fail "no stderr line for the refused log: $(screen_text)"

# 5. A link planted as the log: never followed, so the file it names is not appended to.
send_keys "clear" Enter
rm -f "$WORK/status" "$WORK/SURVEY.000" "$WORK/SURVEY.000.~"*
write_dev
printf 'not a log\n' >"$WORK/elsewhere"
ln -s "$WORK/elsewhere" "$WORK/FIXLOG.LOG"
run_fixlog
answer_questions 1 survey N "Run E"
wait_for_lines SURVEY.000 2
send_keys C-z
status=$(wait_for_exit 10)
[ "$status" = 0 ] || fail "exit status $status with a link as the log"
file_is elsewhere 'not a log\n' || fail "the link's target was written: $(cat "$WORK/elsewhere")"
# The line is longer than the terminal: it wraps.
screen_text | tr -d '\n' |
  grep -qF "fixlog: the event log could not be written: FIXLOG.LOG: a symbolic link, never followed" ||
  fail "no stderr line for the link: $(screen_text)"
echo "ok"
