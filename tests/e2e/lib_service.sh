# shellcheck shell=bash
# Helpers for the unattended runs, sourced after lib.sh: fixlog started as a
# service manager starts it, with no terminal: stdin /dev/null, stdout a pipe,
# stderr a file the test reads.

SERVICE_PID=

# start_service [ARGS...]: fixlog in the work directory without a terminal;
# its exit status lands in $WORK/service.status.
start_service() {
  rm -f "$WORK/service.status" "$WORK/service.pid"
  (
    cd "$WORK" || exit
    "$FIXLOG_BIN" "$@" </dev/null 2>"$WORK/stderr" > >(cat >"$WORK/stdout") &
    echo $! >"$WORK/service.pid"
    status=0
    wait $! || status=$?
    echo "$status" >"$WORK/service.status"
  ) &
  wait_until 5 "fixlog did not start" test -s "$WORK/service.pid"
  SERVICE_PID=$(cat "$WORK/service.pid")
}

# Waits for the unattended fixlog to end and prints its exit status.
service_exit() {
  wait_until "${1:-10}" "fixlog did not end" test -s "$WORK/service.status"
  cat "$WORK/service.status"
}

stop_service() {
  [ -n "$SERVICE_PID" ] || return 0
  kill -TERM "$SERVICE_PID" 2>/dev/null || true
  while running "$SERVICE_PID"; do sleep 0.05; done
  SERVICE_PID=
}
CLEANUP_STEPS+=(stop_service)

# Whether the unattended fixlog holds the port (default $WORK/gps) open.
service_holds_port() {
  local port fd
  port=$(readlink -f "${1:-$WORK/gps}")
  for fd in /proc/"$SERVICE_PID"/fd/*; do
    [ "$(readlink "$fd" 2>/dev/null)" = "$port" ] && return 0
  done
  return 1
}
wait_for_port_open() { wait_until "${1:-10}" "fixlog never opened the port" service_holds_port; }

stderr_holds() { grep -Eq -- "$1" "$WORK/stderr"; }
wait_for_stderr() { wait_until "${2:-10}" "stderr never held /$1/: $(cat "$WORK/stderr")" stderr_holds "$1"; }
