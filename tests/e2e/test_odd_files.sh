#!/usr/bin/env bash
# FIXLOG.DEV and FIXLOG.CFG that are not plain files, or too large: refused at
# once with their message, never a hang and never a silent default.
source "$(dirname "$0")/lib.sh"

# Runs fixlog with stdin and stdout redirected (it exits before drawing);
# sets $status and $errors.
run_refused() {
  status=0
  (cd "$WORK" && timeout -s KILL 10 "$FIXLOG_BIN" </dev/null >/dev/null 2>"$WORK/stderr") || status=$?
  errors=$(cat "$WORK/stderr")
}

expect_refused() {
  local what=$1 message=$2
  run_refused
  [ "$status" = 2 ] || fail "$what: exit status $status (137 is a hang)"
  [ "$errors" = "fixlog: FIXLOG.DEV: $message" ] || fail "$what: message '$errors'"
}

write_standard_cfg ""
mkfifo "$WORK/FIXLOG.DEV"
expect_refused "FIFO" "not a regular file"
rm "$WORK/FIXLOG.DEV"

mkdir "$WORK/FIXLOG.DEV"
expect_refused "directory" "Is a directory"
rmdir "$WORK/FIXLOG.DEV"

ln -s /dev/zero "$WORK/FIXLOG.DEV"
expect_refused "/dev/zero" "not a regular file"
rm "$WORK/FIXLOG.DEV"

{
  printf 'COM1 = %s\n' "$WORK/gps"
  head -c 70000 /dev/zero | tr '\0' '#'
  printf '\n'
} >"$WORK/FIXLOG.DEV"
expect_refused "70000 bytes" "larger than 64 KiB"

# A FIFO as FIXLOG.CFG is no configuration: the report, status 2, and no event log left.
write_dev "$WORK/gps"
rm "$WORK/FIXLOG.CFG"
mkfifo "$WORK/FIXLOG.CFG"
start_terminal
run_fixlog
wait_for "^Bad or missing configuration file" 5
status=$(wait_for_exit 5)
[ "$status" = 2 ] || fail "exit status $status after the report"
[ -e "$WORK/FIXLOG.LOG" ] && fail "an event log was made without a configuration"
echo "ok"
