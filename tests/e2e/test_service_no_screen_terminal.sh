#!/usr/bin/env bash
# fixlog --no-screen started at a terminal: nothing is drawn, and the keys a
# person reaches for do what the manual says of a run without a screen —
# Ctrl+C stops it as SIGINT does (status 0, the last line whole), Ctrl+Z
# still ends it as a key, and Ctrl+\ breaks (status 130).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_keys.sh"
source "$(dirname "$0")/lib_service.sh"

write_standard_cfg "" 0
write_dev "$RECEIVER_LINK"
start_terminal
send_text "unset HISTFILE; clear"
send_keys Enter
start_feeder "$RECEIVER_LINK"

find_screenless() { SERVICE_PID=$(pgrep -n -f -- "--file $1 "); }

# run_screenless FILE: the four answers as options, stderr to a file.
run_screenless() {
  rm -f "$WORK/status" "$WORK/stderr"
  send_text "$FIXLOG_BIN --no-screen --interval 1 --file $1 --decimal N --header '' 2>stderr; echo \$? > status"
  send_keys Enter
  wait_for_stderr "^file opened $1\\.000\$"
  wait_until 5 "fixlog did not start" find_screenless "$1"
  wait_for_port_open
  send_zda 184458
  send_zda 184459
  send_gll 184500
  send_zda 184500
  wait_for_lines "$1.000" 1
}

# The key, the status and the start of stderr's last line it leads to.
run=0
for case in "C-c 0 end stop signal (SIGTERM, SIGINT or SIGHUP)" "C-z 0 end Ctrl+Z" \
  "C-\\ 130 end break"; do
  read -r key status end <<<"$case"
  file=KEY$((++run))
  run_screenless "$file"
  send_keys "$key"
  got=$(wait_for_exit 10)
  [ "$got" = "$status" ] || fail "$key: exit status $got, not $status: $(cat "$WORK/stderr")"
  grep -q "^$end" "$WORK/stderr" || fail "$key: no line '$end...': $(cat "$WORK/stderr")"
  [ "$(tail -c 2 "$WORK/$file.000" | od -An -c | tr -d ' ')" = '\r\n' ] ||
    fail "$key: $file.000 does not end in a whole line: $(od -c "$WORK/$file.000" | tail -3)"
done
# Nothing was drawn: the pane shows the shell's lines only.
screen_text | grep -q "Tag message" && fail "a screen was drawn"
echo "ok"
