# shellcheck shell=bash
# The end-to-end kit: the built fixlog in a real terminal (tmux, 80x25), in a
# temporary directory, against the simulated receiver fixlog-sim on a
# pseudo-terminal. Every test sources this file (and a topic file for its own
# fixtures: lib_continuity.sh, lib_keys.sh, lib_network.sh); everything it
# starts is stopped on exit.
set -euo pipefail

: "${FIXLOG_BIN:?FIXLOG_BIN must name the built fixlog}"
: "${FIXLOG_SIM:?FIXLOG_SIM must name the built fixlog-sim}"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/fixlog-e2e.XXXXXX")
SOCK="fixlog-e2e-$$-$RANDOM"
SIM_PIDS=()
# Stops of the topic files (a server, a daemon), run first on the way out.
CLEANUP_STEPS=()

cleanup() {
  local step
  for step in "${CLEANUP_STEPS[@]}"; do "$step" || true; done
  end_writers
  tmux -L "$SOCK" kill-server 2>/dev/null || true
  unplug
  # A program still running in the pane was hung up with the tmux server and
  # may still be closing its files: try again once it has had a moment.
  rm -rf "$WORK" 2>/dev/null || { sleep 0.5; rm -rf "$WORK"; }
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  # FIXLOG_E2E_KEEP=DIR keeps a copy of the work directory of a failing test there.
  if [ -n "${FIXLOG_E2E_KEEP:-}" ]; then
    rm -rf "$FIXLOG_E2E_KEEP"
    cp -r "$WORK" "$FIXLOG_E2E_KEEP" 2>/dev/null || true
    screen_with_colours >"$FIXLOG_E2E_KEEP/screen" 2>/dev/null || true
  fi
  echo "--- screen ---" >&2
  screen_text >&2 || true
  echo "--- files in $WORK ---" >&2
  ls -la "$WORK" >&2 || true
  exit 1
}

# --- Files the program reads ---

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

# --- Waiting: every wait of the kit polls here ---

# wait_until SECONDS WHAT COMMAND...: runs COMMAND every 50 ms until it succeeds;
# fails with "WHAT within SECONDS s" when it never does (returns 1 if WHAT is empty,
# for a caller that reports the failure itself).
wait_until() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    if ((SECONDS >= deadline)); then
      [ -n "$what" ] || return 1
      fail "$what within ${seconds}s"
    fi
    sleep 0.05
  done
}

# --- The terminal ---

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

# run_traced "STRACE OPTIONS": fixlog in the pane under strace; its exit status lands in
# $WORK/status. strace outlives a closed terminal, so the cleanup ends it and its fixlog.
# The sanitizer build's leak check cannot work under ptrace, so it is left out.
run_traced() {
  send_keys "ASAN_OPTIONS=detect_leaks=0 strace $1 $FIXLOG_BIN; echo \$? > status" Enter
  wait_until 5 "strace did not start" find_tracer
  CLEANUP_STEPS+=(end_tracer)
}
find_tracer() { TRACER=$(pgrep -P "$(tmux -L "$SOCK" list-panes -t e2e -F '#{pane_pid}')" -x strace); }
end_tracer() {
  local child
  for child in $(pgrep -P "$TRACER"); do kill "$child" 2>/dev/null; done
  kill "$TRACER" 2>/dev/null
}

# Runs fixlog in the pane between two readings of the terminal's modes, which
# expect_modes_restored compares once it has ended.
run_between_stty() {
  rm -f "$WORK/status" "$WORK/stty.before" "$WORK/stty.after"
  send_keys "clear" Enter
  # stty.after appears only whole (the redirect would create it empty first).
  send_text "stty -g >stty.before; $FIXLOG_BIN; echo \$? >status; stty -g >stty.part; mv stty.part stty.after"
  send_keys Enter
}
expect_modes_restored() {
  wait_for_path "$WORK/stty.after" 5
  cmp -s "$WORK/stty.before" "$WORK/stty.after" ||
    fail "$1: terminal modes $(cat "$WORK/stty.after"), were $(cat "$WORK/stty.before")"
}

send_keys() { tmux -L "$SOCK" send-keys -t e2e "$@"; }
# Literal text, no key names.
send_text() { tmux -L "$SOCK" send-keys -t e2e -l "$1"; }

screen_text() { tmux -L "$SOCK" capture-pane -p -t e2e; }
screen_with_colours() { tmux -L "$SOCK" capture-pane -p -e -t e2e; }
screen_row() { screen_text | sed -n "${1}p"; }
cursor_row() { tmux -L "$SOCK" display-message -p -t e2e '#{cursor_y}' | awk '{ print $1 + 1 }'; }

# The characters of a screen row from a column on (box lines are several bytes each).
screen_cells() {
  (
    LC_ALL=C.UTF-8
    local row
    row=$(screen_row "$1")
    printf '%s' "${row:$(($2 - 1)):$3}"
  )
}

screen_matches() { screen_text | grep -Eq -- "$1"; }
row_matches() { screen_row "$1" | grep -Eq -- "$2"; }

# Waits until the screen matches an extended regular expression.
wait_for() { wait_until "${2:-10}" "screen never showed /$1/" screen_matches "$1"; }

# Waits until screen row $1 matches the extended regular expression $2.
wait_row() {
  local row=$1 pattern=$2
  row_matches "$row" "$pattern" && return 0
  wait_until "${3:-10}" "row $row never showed /$pattern/ (it shows '$(screen_row "$row")')" \
    row_matches "$row" "$pattern"
}

# Asserts that screen row $1 is exactly $2 (trailing blanks ignored).
# Row 16 left of the sentences in use, which stand from column 50.
link_row() { screen_cells 16 1 49 | sed 's/ *$//'; }
expect_link_row() {
  local actual
  actual=$(link_row)
  [ "$actual" = "$1" ] || fail "row 16 is '$actual', expected '$1'"
}

expect_row() {
  local actual
  actual=$(screen_row "$1" | sed 's/ *$//')
  [ "$actual" = "$2" ] || fail "row $1 is '$actual', expected '$2'"
}

# A row of the box: the label from column 3, the value from column 27 (its
# width counted in characters: the degree sign is one).
box_row() {
  local LC_ALL=C.UTF-8 value=$2
  printf '║ %-24s%s%*s║' "$1" "$value" $((41 - ${#value})) ""
}

# The colours of cells ROW, COLUMN to COLUMN+LENGTH-1 as tmux shows them, read from
# capture-pane -e: each distinct "foreground background" pair of SGR numbers (with
# "blink" when blinking) once, in order, comma-separated; "undrawn" for cells past
# the end of what tmux shows on that row.
cell_colours() {
  screen_with_colours | python3 -c '
import re, sys
row, column, length = map(int, sys.argv[1:4])
fg, bg, blink = "39", "49", False
seen = []
for number, line in enumerate(sys.stdin.read().split("\n"), 1):
    cell = 1
    for m in re.finditer(r"\x1b\[([0-9;]*)m|(.)", line, re.S):
        if m.group(2) is None:
            codes = [int(c) if c else 0 for c in m.group(1).split(";")]
            i = 0
            while i < len(codes):
                c = codes[i]
                if c == 0:
                    fg, bg, blink = "39", "49", False
                elif c == 5:
                    blink = True
                elif c == 25:
                    blink = False
                elif 30 <= c <= 39 or 90 <= c <= 97:
                    fg = str(c)
                elif 40 <= c <= 49 or 100 <= c <= 107:
                    bg = str(c)
                if c in (38, 48) and i + 2 < len(codes):
                    value = "%d;5;%d" % (c, codes[i + 2])
                    fg, bg = (value, bg) if c == 38 else (fg, value)
                    i += 2
                i += 1
            continue
        if number == row and column <= cell < column + length:
            colours = fg + " " + bg + (" blink" if blink else "")
            if colours not in seen:
                seen.append(colours)
        cell += 1
    if number == row and cell < column + length and "undrawn" not in seen:
        seen.append("undrawn")
print(",".join(seen))
' "$@"
}

# --- Files the program writes ---

file_holds() { [ -f "$WORK/$1" ] && grep -Eq -- "$2" "$WORK/$1"; }
file_is() { [ -f "$WORK/$1" ] && cmp -s <(printf '%b' "$2") "$WORK/$1"; }
complete_lines() { [ -f "$WORK/$1" ] && (($(grep -c $'\r$' "$WORK/$1") >= $2)); }
exited() { [ -s "$WORK/status" ]; }

# Waits until a file exists and holds a line matching the pattern.
wait_for_file() { wait_until "${3:-10}" "$1 never held /$2/" file_holds "$1" "$2"; }
# Waits until a data file holds at least n complete lines.
wait_for_lines() { wait_until "${3:-15}" "$1 never held $2 lines" complete_lines "$1" "$2"; }
wait_for_path() { wait_until "${2:-15}" "$1 never appeared" test -e "$1"; }

# Compares a data file with the expected bytes, given with printf escapes.
expect_bytes() {
  local file=$1 expected=$2
  if ! file_is "$file" "$expected"; then
    echo "expected:" >&2; printf '%b' "$expected" | od -c >&2
    echo "actual:" >&2; od -c "$WORK/$file" >&2 || true
    fail "$file differs"
  fi
}

# Waits until a data file holds exactly the expected bytes.
wait_for_bytes() {
  wait_until "${3:-10}" "" file_is "$1" "$2" || true
  expect_bytes "$1" "$2"
}

# Waits for fixlog to end and prints its exit status.
wait_for_exit() {
  wait_until "${1:-10}" "fixlog did not end" exited
  cat "$WORK/status"
}

# --- The receiver: always fixlog-sim ---

# Starts the simulated receiver at a path (default $WORK/gps) with options.
start_sim() {
  local path=$WORK/gps
  if [ "${1:-}" = "--path" ]; then path=$2; shift 2; fi
  "$FIXLOG_SIM" "$@" "$path" >>"$WORK/sim.log" 2>&1 &
  SIM_PIDS+=($!)
  wait_until 5 "fixlog-sim did not create $path" test -e "$path"
}

# Stops the simulated receivers started so far, as pulling out the cable would.
unplug() {
  local pid
  for pid in "${SIM_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${SIM_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  SIM_PIDS=()
}

# The fed receiver: fixlog flushes the port when it opens it, so a receiver that talks
# from the start loses an unknown part of its first lines. The fed simulator stays
# silent until a test feeds it, which the tests do once the status screen shows the
# port open, and each sentence reaches fixlog exactly when the test decides.
# start_feeder [PATH]: fixlog-sim at PATH (default $WORK/gps), sending the lines a
# test writes to $WORK/feed as they arrive, all lines of one write at once.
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

# feed_first_fixes HHMM: the loop's entry line (a GLL far away, never recorded) at HHMM01,
# then four fixes at 48°23.517'N 123°27.864'W, each a GLL and its ZDA, at HHMM02 to HHMM05.
feed_first_fixes() {
  local second
  feed "$(gll 1111.111,N,02222.222,E "${1}01.00")"
  for second in 02 03 04 05; do
    feed "$(gll 4823.517,N,12327.864,W "$1$second.00")" "$(zda "$1$second.00,21,12,1995,00,00")"
  done
}

# The pid of the fixlog running in the pane.
fixlog_pid() { pgrep -P "$(tmux -L "$SOCK" list-panes -t e2e -F '#{pane_pid}')" -x fixlog; }

# port_closed [PATH]: fixlog holds the port (default $WORK/gps) no longer open.
port_closed() {
  local port pid fd
  port=$(readlink -f "${1:-$WORK/gps}")
  pid=$(fixlog_pid) || return 0
  for fd in /proc/"$pid"/fd/*; do
    [ "$(readlink "$fd" 2>/dev/null)" != "$port" ] || return 1
  done
}

# port_holds BYTES [PATH]: at least BYTES sent to the port wait there unread, as they do
# while fixlog has it closed.
port_holds() {
  python3 -c '
import fcntl, os, struct, sys, termios
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
waiting = struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]
sys.exit(0 if waiting >= int(sys.argv[2]) else 1)
' "${2:-$WORK/gps}" "$1"
}

# Local time HHMMSS of a UTC time HHMMSS with an hour offset: the hour moves by
# the offset and is brought back into 0-23 once each way.
local_digits() {
  local utc=$1 offset=$2 hour
  hour=$((10#${utc:0:2} + offset))
  ((hour > 23)) && hour=$((hour - 24))
  ((hour < 0)) && hour=$((hour + 24))
  printf '%02d%s' "$hour" "${utc:2:4}"
}

# --- One recording run ---

# Types an answer (if any) and Enter.
answer() {
  [ -n "$1" ] && send_text "$1"
  send_keys Enter
}

# answer_questions SAMPLING NAME DECIMAL [HEADER]: the start-up questions of a fixlog
# just started, each answered (as typed) once it is asked. Without HEADER it returns
# at the header question, for a test that starts something before the port opens.
answer_questions() {
  wait_for '^Enter sampling frequency:' 15
  answer "$1"
  wait_for '^Enter file to store data:' 5
  answer "$2"
  wait_for '^Output in decimal degrees \(Y/N\): Y' 5
  answer "$3"
  wait_for '^Enter header info below:' 5
  (($# < 4)) || answer "$4"
}

# Starts fixlog and answers the questions. Returns once the status screen shows
# the port open (row 16).
start_recording() {
  rm -f "$WORK/status"
  run_fixlog
  answer_questions "$@"
  wait_row 16 '^COM1: 4800,N,8,1,ASC' 10
}

# Keys and sentences travel on two different terminals, and tmux writes a key to the
# pane in its own time: a sentence fed right after a key can reach fixlog first. Once
# fixlog has read the key from its terminal, it takes it before any sentence that comes
# later. The kernel counts the bytes a process reads (rchar, from any file); while no
# sentence is on its way, fixlog reads nothing but keys, so the count grows by the key.
bytes_read() { awk '$1 == "rchar:" { print $2 }' "/proc/$1/io" 2>/dev/null; }
key_read() {
  local now
  now=$(bytes_read "$1") || return 0 # ended: nothing more to read
  ((now > $2))
}
# press KEY: types a one-byte key (Enter, C-z, ...) and returns once fixlog has read it,
# or has ended. The sentences fed before it must have been taken (their effect seen).
press() {
  local pid before
  pid=$(fixlog_pid) || fail "fixlog is not running to read $1"
  before=$(bytes_read "$pid") || fail "no count of the bytes fixlog read"
  send_keys "$1"
  wait_until 10 "fixlog never read the key $1" key_read "$pid" "$before"
}

# stop_recording [SENTENCE [SENTENCE]]: ends the run with Ctrl+Z and expects exit
# status 0. The key, read before the sentences that follow it, may be deferred to the
# end of a record; two sentences follow it: the two given, the one given twice, or two
# time sentences, which a sampling interval of 3 or more does not sample right after a
# record.
stop_recording() {
  local status
  (($#)) || set -- "$(zda 235959.00,01,01,1996,00,00)"
  (($# == 2)) || set -- "$1" "$1"
  press C-z
  local sentence
  for sentence in "$@"; do feed "$sentence"; done
  status=$(wait_for_exit 10)
  [ "$status" = 0 ] || fail "exit status $status after Ctrl+Z"
}


# Every byte the program writes to the terminal from now on, in order, for output the
# screen shows too briefly to capture (a notice overwritten within one pass).
TERMINAL_LOG=$WORK/terminal.log
record_terminal() {
  : >"$TERMINAL_LOG"
  tmux -L "$SOCK" pipe-pane -t e2e -O "echo \$\$ >'$WORK/terminal.pid'; exec cat >>'$TERMINAL_LOG'"
  wait_for_path "$WORK/terminal.pid" 5
}
stop_terminal_recording() {
  local pid
  pid=$(cat "$WORK/terminal.pid" 2>/dev/null) || return 0
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || true
  while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
}
# The text written to the terminal, control sequences left out; cursor moves join texts.
terminal_text() { sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$TERMINAL_LOG"; }
terminal_count() { terminal_text | grep -aEo -- "$1" | wc -l; }
output_matches() { tr -d '\n' <"$TERMINAL_LOG" | LC_ALL=C grep -Eaq -- "$1"; }
# Waits until the recorded output, read as one line of bytes, matches the extended
# regular expression $1.
wait_for_output() {
  output_matches "$1" && return 0
  wait_until "${2:-10}" "the terminal never received /$1/: $(cat -v "$TERMINAL_LOG")" \
    output_matches "$1"
}

# Every process writing in the work directory must be gone before it is removed: a
# fixlog still running after a failed check, the pane's shell (it saves its history in
# HOME, the work directory, when the tmux server hangs it up) and the terminal recorder.
end_writers() {
  local shell pid
  if shell=$(tmux -L "$SOCK" list-panes -t e2e -F '#{pane_pid}' 2>/dev/null); then
    for pid in $(pgrep -P "$shell" 2>/dev/null); do
      # A job the shell has stopped (a Ctrl+Z that reached it as a signal) ends only
      # once continued.
      kill "$pid" 2>/dev/null || true
      kill -CONT "$pid" 2>/dev/null || true
      while running "$pid"; do sleep 0.05; done
      # The shell then writes the exit status.
      local deadline=$((SECONDS + 3))
      while [ ! -s "$WORK/status" ] && ((SECONDS < deadline)); do sleep 0.05; done
    done
    kill -HUP "$shell" 2>/dev/null || true
    while running "$shell"; do sleep 0.05; done
  fi
  stop_terminal_recording
}
# Whether a process still runs: a zombie (ended, not yet reaped by tmux) has closed
# its files.
running() { kill -0 "$1" 2>/dev/null && [ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" != Z ]; }
