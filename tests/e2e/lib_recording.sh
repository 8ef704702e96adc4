# shellcheck shell=bash
# Helpers for the recording tests, on top of lib.sh: the simulated receiver fed
# exactly the lines a test hands it, when it hands them, and the steps of one
# recording run (questions, records, Ctrl+Z).

# Local time HHMMSS of a UTC time HHMMSS with an hour offset: the hour moves by
# the offset and is brought back into 0-23 once each way.
local_digits() {
  local utc=$1 offset=$2 hour
  hour=$((10#${utc:0:2} + offset))
  ((hour > 23)) && hour=$((hour - 24))
  ((hour < 0)) && hour=$((hour + 24))
  printf '%02d%s' "$hour" "${utc:2:4}"
}

# Starts fixlog and answers the questions: sampling, file name, decimal degrees
# (as typed, each ended by Enter) and the header line. Returns once the status
# screen shows the port open.
start_recording() {
  local sampling=$1 name=$2 decimal=$3 header=$4
  rm -f "$WORK/status"
  run_fixlog
  wait_for '^Enter sampling frequency:' 15
  answer "$sampling"
  wait_for '^Enter file to store data:' 5
  answer "$name"
  wait_for '^Output in decimal degrees \(Y/N\): Y' 5
  answer "$decimal"
  wait_for '^Enter header info below:' 5
  answer "$header"
  wait_for '^COM1: 4800,N,8,1,ASC' 10
}

answer() {
  [ -n "$1" ] && send_text "$1"
  send_keys Enter
}

# Compares a data file with the expected bytes (printf escapes). Unlike lib.sh's
# expect_file it takes text that begins with "-", as a southern latitude does.
expect_bytes() {
  local file=$1 expected=$2
  if ! cmp -s <(printf '%b' "$expected") "$WORK/$file"; then
    echo "expected:" >&2; printf '%b' "$expected" | od -c >&2
    echo "actual:" >&2; od -c "$WORK/$file" >&2 || true
    fail "$file differs"
  fi
}

# Waits until a data file holds exactly the expected bytes.
wait_for_bytes() {
  local file=$1 expected=$2 seconds=${3:-10}
  local deadline=$((SECONDS + seconds))
  while ((SECONDS < deadline)); do
    if [ -f "$WORK/$file" ] && cmp -s <(printf '%b' "$expected") "$WORK/$file"; then return 0; fi
    sleep 0.1
  done
  expect_bytes "$file" "$expected"
}

# Ends the run with Ctrl+Z. The key is read at the poll after the next sentence,
# so up to two sentences follow it: by default time sentences, which a sampling
# interval of 3 or more does not sample right after a record.
stop_recording() {
  local sentence=${1:-$(zda 235959.00,01,01,1996,00,00)} status
  send_keys C-z
  for _ in 1 2; do
    feed "$sentence"
    local deadline=$((SECONDS + 3))
    while ((SECONDS < deadline)); do
      if [ -s "$WORK/status" ]; then
        status=$(cat "$WORK/status")
        [ "$status" = 0 ] || fail "exit status $status after Ctrl+Z"
        return 0
      fi
      sleep 0.1
    done
  done
  fail "fixlog did not end after Ctrl+Z"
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
