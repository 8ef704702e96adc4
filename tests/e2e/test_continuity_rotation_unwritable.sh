#!/usr/bin/env bash
# A rotation due while the data directory cannot be written: the next file cannot be
# created, so recording goes on in the open file (every fix kept), row 17 and the event log
# say so, and the rotation is tried again each minute; once the directory can be written
# again the next rotation makes the next file, and not one fix is lost at the change.
# The program runs as nobody, for whom a directory without write permission is one
# (root may write in any directory).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_continuity.sh"

# Every minute; the receiver's clock runs five times as fast as ours, so one comes every
# 12 s.
write_continuity_cfg 1 Y
write_dev
make_log "$WORK/fixes.nmea" 0 3000
mkdir "$WORK/D"
chmod 777 "$WORK" "$WORK/D"
start_replay "$WORK/fixes.nmea"
chmod 666 "$(readlink -f "$WORK/gps")"
start_terminal
chmod 666 "$(tmux -L "$SOCK" display-message -p -t e2e '#{pane_tty}')"
send_keys "setpriv --reuid=nobody --regid=nogroup --clear-groups $FIXLOG_BIN; echo \$? > status" Enter
answer_questions 1 d/rot N ""
wait_for_lines D/ROT.000 5
chmod 555 "$WORK/D"

# The rotation is refused, and refused again a minute later; recording goes on.
wait_for_file FIXLOG.LOG "rotation cannot create D/ROT.001: Permission denied" 30
wait_row 17 "^Cannot start D/ROT.001 \(cannot write in this directory\): still in D/ROT.000" 5
refused_twice() { (($(grep -c "rotation cannot create D/ROT.001" "$WORK/FIXLOG.LOG") >= 2)); }
wait_until 30 "no second try a minute later" refused_twice
[ -e "$WORK/D/ROT.001" ] && fail "D/ROT.001 exists"
grep -q "device-error" "$WORK/FIXLOG.LOG" && fail "a refused rotation went to recovery"
held=$(grep -c $'\r$' "$WORK/D/ROT.000")

chmod 777 "$WORK/D"
wait_for_file FIXLOG.LOG "rotation D/ROT.000 closed, next D/ROT.001" 30
wait_row 17 "^$|^GPS " 5
wait_for_lines D/ROT.001 5
send_keys C-z
status=$(wait_for_exit 10)
[ "$status" = 0 ] || fail "exit status $status"

# One record per fix throughout, the minutes held included, and the next file takes up at
# the fix after the last one: its first line holds the position before the change and the
# next one (the first time record after a rotation writes no time).
before=$(records D/ROT.000)
expect_first D/ROT.000 "$before" 1
expect_steady D/ROT.000 "$before"
(($(grep -vc partial <<<"$before") > held)) || fail "D/ROT.000 took no records after the refusals"
after=$(records D/ROT.001)
expect_steady D/ROT.001 "$after"
first=$(head -1 <<<"$after")
[ "${first%% *}" = "P$(($(last_fix "$before") + 1))" ] ||
  fail "D/ROT.001 starts at [$first] after fix $(last_fix "$before")"
echo "ok ($(grep -c "rotation cannot create" "$WORK/FIXLOG.LOG") refused rotations, $(grep -vc partial <<<"$before") records in D/ROT.000)"
