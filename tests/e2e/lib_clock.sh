# shellcheck shell=bash
# shellcheck disable=SC2317 # the functions are called by the tests that source this file
# Helpers for the time-daemon tests, on top of lib.sh: a chronyd of the test's own, started
# with -x so that it never touches the machine's clock, its configuration, pid file and
# sockets in the work directory; and what chronyc says of its SOCK reference clock.

CHRONY_DIR=$WORK/chrony
CHRONY_SOCK=$CHRONY_DIR/refclock.sock
CHRONYD_PID=
CLEANUP_STEPS+=(stop_chronyd)

# start_chronyd: chronyd in the foreground of a background job, with one reference clock,
# SOCK at $CHRONY_SOCK, polled every second; no NTP port, its command socket in its own
# directory (which chronyd wants closed to others). Returns once chronyc reaches it.
start_chronyd() {
  mkdir -p "$CHRONY_DIR"
  chmod 700 "$CHRONY_DIR"
  cat >"$CHRONY_DIR/chrony.conf" <<CONF
refclock SOCK $CHRONY_SOCK refid GPS poll 0 filter 1
pidfile $CHRONY_DIR/chronyd.pid
bindcmdaddress $CHRONY_DIR/chronyc.sock
cmdport 0
port 0
CONF
  chronyd -x -d -u root -f "$CHRONY_DIR/chrony.conf" >>"$WORK/chronyd.log" 2>&1 &
  CHRONYD_PID=$!
  wait_until 10 "chronyd did not start (see chronyd.log)" chrony_sources_line
}

stop_chronyd() {
  [ -n "$CHRONYD_PID" ] || return 0
  local pid=$CHRONYD_PID
  CHRONYD_PID=
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# chronyc's line for the GPS reference clock, comma-separated: mode, state, name, stratum,
# poll, reach (octal), seconds since the last sample, the offset adjusted and as measured,
# the error (seconds). chronyd's offset is the machine's clock less the source's.
chrony_sources_line() {
  chronyc -h "$CHRONY_DIR/chronyc.sock" -n -c sources 2>/dev/null | grep ',GPS,'
}

# chrony_sampled LOW HIGH: chronyd holds a sample taken within the last 3 s whose measured
# offset lies between LOW and HIGH seconds.
chrony_sampled() {
  local line
  line=$(chrony_sources_line) || return 1
  IFS=, read -r _ _ _ _ _ reach last _ measured _ <<<"$line"
  [ "$reach" != 0 ] && [ "$last" != - ] && ((last <= 3)) &&
    awk -v m="$measured" -v lo="$1" -v hi="$2" 'BEGIN { exit !(m >= lo && m <= hi) }'
}
