#!/usr/bin/env bash
# fixlog run as another user in root's terminal (as with sudo -u): the terminal's path
# cannot be opened, so the screen is drawn through the descriptor it was started with.
# The questions and the status screen appear, records are written, and Ctrl+Z ends it.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_continuity.sh"

[ "$(id -u)" = 0 ] || { echo "skipped: needs root to run fixlog as nobody"; exit 0; }
write_continuity_cfg 0 N
write_dev "$WORK/gps"
make_log "$WORK/fixes.nmea" 0 600
chmod 0777 "$WORK"
start_replay "$WORK/fixes.nmea"
chmod 0666 "$(readlink -f "$WORK/gps")" # the receiver's port is the user's to open
start_terminal
tty=$(tmux -L "$SOCK" display-message -p -t e2e '#{pane_tty}')
setpriv --reuid=65534 --regid=65534 --clear-groups test -w "$tty" &&
  fail "nobody may open $tty: nothing to fall back from"
send_text "setpriv --reuid=65534 --regid=65534 --clear-groups $FIXLOG_BIN; echo \$? >status"
send_keys Enter
answer_questions 1 foreign N ""
wait_for '^COM1: 19200,N,8,1,ASC' 10
wait_for_lines FOREIGN.000 3
wait_for 'Local time: +[0-9]{2}:[0-9]{2}:[0-9]{2}' 5
send_keys C-z
status=$(wait_for_exit 10)
[ "$status" = 0 ] || fail "exit status $status"
names=$(records FOREIGN.000)
expect_steady FOREIGN.000 "$names"
echo "ok"
