# shellcheck shell=bash
# Helpers for end-to-end tests: the built fixlog in a real terminal (tmux, 80x25),
# in a temporary directory, with the simulated receiver on a pseudo-terminal.
# Every test sources this file; everything it starts is stopped on exit.
set -euo pipefail

: "${FIXLOG_BIN:?FIXLOG_BIN must name the built fixlog}"
: "${FIXLOG_SIM:?FIXLOG_SIM must name the built fixlog-sim}"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/fixlog-e2e.XXXXXX")
SOCK="fixlog-e2e-$$-$RANDOM"
SIM_PIDS=()

cleanup() {
  tmux -L "$SOCK" kill-server 2>/dev/null || true
  for pid in "${SIM_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${SIM_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  # A program still running in the pane was hung up with the tmux server and
  # may still be closing its files: try again once it has had a moment.
  rm -rf "$WORK" 2>/dev/null || { sleep 0.5; rm -rf "$WORK"; }
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  screen_text >&2 || true
  echo "--- files in $WORK ---" >&2
  ls -la "$WORK" >&2 || true
  exit 1
}

# FIXLOG.CFG from its items, one a line, each line ending in CR LF.
write_cfg() {
  : >"$WORK/FIXLOG.CFG"
  for item in "$@"; do printf '%s\r\n' "$item" >>"$WORK/FIXLOG.CFG"; done
}

# A complete FIXLOG.CFG; arguments override port options, rotation, recover, sound, mode, offset.
write_standard_cfg() {
  local options=${1:-} rotation=${2:-30} recover=${3:-Y} sound=${4:-N} mode=${5:-0} offset=${6:--8}
  write_cfg "FIXLOG 3.5" "reserved" "" "reserved" \
    "COM1" "serial port" "$options" "extra options" "4800" "speed" \
    "0" "interval mode" "$rotation" "rotation minutes" "$recover" "auto recover" \
    "$sound" "sound" "$mode" "nmea mode" "$offset" "hour offset"
}

write_dev() {
  printf 'COM1 = %s\nCOM2 = %s\nCLOCK = program\nSOUND = off\n' \
    "${1:-$WORK/gps}" "${2:-$WORK/gps2}" >"$WORK/FIXLOG.DEV"
}

# Starts a shell in an 80x25 tmux pane in the work directory.
start_terminal() {
  tmux -L "$SOCK" -f /dev/null new-session -d -s e2e -x 80 -y 25 -c "$WORK" \
    "env -i PATH=/usr/bin:/bin HOME=$WORK HISTFILE= TERM=xterm-256color LANG=C.UTF-8 PS1='$ ' bash --norc --noprofile"
  tmux -L "$SOCK" set-option -g status off >/dev/null
  wait_for '\$' 5
}

# Runs fixlog in the pane; its exit status lands in $WORK/status.
run_fixlog() {
  tmux -L "$SOCK" send-keys -t e2e "$FIXLOG_BIN; echo \$? > status" Enter
}

send_keys() { tmux -L "$SOCK" send-keys -t e2e "$@"; }
# Literal text, no key names.
send_text() { tmux -L "$SOCK" send-keys -t e2e -l "$1"; }

screen_text() { tmux -L "$SOCK" capture-pane -p -t e2e; }
screen_with_colours() { tmux -L "$SOCK" capture-pane -p -e -t e2e; }
screen_row() { screen_text | sed -n "${1}p"; }

# Waits until the screen matches an extended regular expression.
wait_for() {
  local pattern=$1 seconds=${2:-10}
  local deadline=$((SECONDS + seconds))
  while ((SECONDS < deadline)); do
    if screen_text | grep -Eq -- "$pattern"; then return 0; fi
    sleep 0.1
  done
  fail "screen never showed /$pattern/ within ${seconds}s"
}

# Waits until a file exists and holds a line matching the pattern.
wait_for_file() {
  local file=$1 pattern=$2 seconds=${3:-10}
  local deadline=$((SECONDS + seconds))
  while ((SECONDS < deadline)); do
    if [ -f "$WORK/$file" ] && grep -Eq -- "$pattern" "$WORK/$file"; then return 0; fi
    sleep 0.1
  done
  fail "$file never held /$pattern/ within ${seconds}s"
}

wait_for_exit() {
  local seconds=${1:-10}
  local deadline=$((SECONDS + seconds))
  while ((SECONDS < deadline)); do
    if [ -s "$WORK/status" ]; then cat "$WORK/status"; return 0; fi
    sleep 0.1
  done
  fail "fixlog did not end within ${seconds}s"
}

# Starts the simulated receiver at a path (default $WORK/gps) with options.
start_sim() {
  local path=$WORK/gps
  if [ "${1:-}" = "--path" ]; then path=$2; shift 2; fi
  "$FIXLOG_SIM" "$@" "$path" >>"$WORK/sim.log" 2>&1 &
  SIM_PIDS+=($!)
  local deadline=$((SECONDS + 5))
  while [ ! -e "$path" ]; do
    ((SECONDS < deadline)) || fail "fixlog-sim did not create $path"
    sleep 0.05
  done
}

# The fed receiver: fixlog flushes the port when it opens it, so a receiver that talks
# from the start loses an unknown part of its first lines. The fed simulator stays
# silent until a test feeds it, which the tests do once the status screen shows the
# port open, and each sentence reaches fixlog exactly when the test decides.
# Starts the receiver: fixlog-sim at PATH (default $WORK/gps), sending the lines a test
# writes to $WORK/feed as they arrive, all lines of one write at once.
start_feeder() {
  local path=${1:-$WORK/gps}
  mkfifo "$WORK/feed"
  start_sim --path "$path" --baud 0 --feed "$WORK/feed"
}

# Sentence bodies, without "$" and checksum: the simulator adds both and the line end.
gll() { printf 'GPGLL,%s,%s,A,A' "$1" "$2"; }  # position body (22 characters), UTC time
zda() { printf 'GPZDA,%s' "$1"; }               # whole time body

# Sends sentences to the port in one write, each ending in CR LF as a receiver ends them.
feed() { printf '%s\n' "$@" >"$WORK/feed"; }

# The data file's bytes with CR shown as \r, for byte-exact comparison.
file_bytes() { od -An -c "$WORK/$1" | tr -s ' '; }

# Compares a file with the expected text given with printf escapes.
expect_file() {
  local file=$1 expected=$2
  if ! cmp -s <(printf '%b' "$expected") "$WORK/$file"; then
    echo "expected:" >&2; printf '%b' "$expected" | od -c >&2
    echo "actual:" >&2; od -c "$WORK/$file" >&2 || true
    fail "$file differs"
  fi
}
