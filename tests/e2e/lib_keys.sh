# shellcheck shell=bash
# Helpers for the operator-key tests, sourced after lib.sh.
#
# The receiver is fed one sentence at a time, which makes the moment a key is
# read (one key per recognised sentence) deterministic.

RECEIVER_LINK=$WORK/gps

# The fix used throughout: 48°23.517' N, 123°27.864' W, at UTC hhmmss.
send_gll() { feed "GPGLL,${2:-4823.517},N,12327.864,W,$1.00,A"; }
send_zda() { feed "GPZDA,$1.00,21,12,1995,00,00"; }

# Keys and sentences travel on two different terminals; a key sent just
# before a sentence is given a moment to reach fixlog's keyboard queue, so
# that the poll after that sentence finds it.
settle() { sleep 0.3; }

# Waits until screen row $1 matches the extended regular expression $2.
wait_row() {
  local row=$1 pattern=$2 seconds=${3:-10}
  local deadline=$((SECONDS + seconds))
  while ((SECONDS < deadline)); do
    if screen_row "$row" | grep -Eq -- "$pattern"; then return 0; fi
    sleep 0.05
  done
  fail "row $row never showed /$pattern/ within ${seconds}s (it shows '$(screen_row "$row")')"
}

# Asserts that screen row $1 is exactly $2 (trailing blanks ignored).
expect_row() {
  local actual
  actual=$(screen_row "$1" | sed 's/ *$//')
  [ "$actual" = "$2" ] || fail "row $1 is '$actual', expected '$2'"
}

# Starts fixlog in the work directory against the receiver window and
# answers the start-up questions: interval in seconds, file name, decimal
# degrees (Y/N), header. Returns once the status screen and port are up.
start_recording() {
  local interval=$1 name=$2 decimal=$3 header=$4
  write_standard_cfg "" 0
  write_dev "$RECEIVER_LINK"
  start_terminal
  # bash saves its history when the tmux server hangs it up, which can land
  # in the work directory while it is being removed.
  send_text "unset HISTFILE; clear"
  send_keys Enter
  start_feeder "$RECEIVER_LINK"
  run_fixlog
  wait_for "Enter sampling frequency:" 10
  send_text "$interval"
  send_keys Enter
  wait_for "Enter file to store data:" 5
  send_text "$name"
  send_keys Enter
  wait_for "Output in decimal degrees" 5
  send_text "$decimal"
  send_keys Enter
  wait_for "Enter header info below:" 5
  [ -z "$header" ] || send_text "$header"
  send_keys Enter
  wait_row 16 "^COM1: 4800,N,8,1,ASC" 10
}

# The entry line (only its kind is used) and the program's first time
# record, which writes no time field; afterwards every fix is one record.
start_fixes() {
  send_zda 184458
  send_zda 184459
  wait_row 1 "10:44:59$" 10
}

# One record per fix with a sampling interval of 1: the position, then the
# time that completes the line. Waits until the time is shown.
send_fix() {
  send_gll "$1" "${2:-4823.517}"
  send_zda "$1"
  wait_row 12 "Local time: +[0-9]{2}:${1:2:2}:${1:4:2}" 10
}

# A row of the box: the label from column 3, the value from column 27 (its
# width counted in characters: the degree sign is one).
box_row() {
  local LC_ALL=C.UTF-8 value=$2
  printf '║ %-24s%s%*s║' "$1" "$value" $((41 - ${#value})) ""
}
tag_row() { box_row "Tag message:" "$1"; }
# Row 19: the typed field, and from column 49 the tagging notice.
tagging_row() { printf '%-48s%s' "$1" "-> Tagging record <-"; }

# The tag «BUOY 7» typed right after the first time record. Keys are read
# one per recognised sentence, so the seventh, Enter, is read after the
# position of fix 184503 and the tag completes that fix's record.
tag_buoy_7() {
  send_text "BUOY 7"
  send_keys Enter
  settle
  send_gll 184500
  wait_row 19 "^B$"
  send_zda 184500
  wait_row 19 "^BU$"
  send_fix 184501
  wait_row 19 "^BUOY$"
  send_fix 184502
  wait_row 19 "^BUOY 7$"
  send_gll 184503
  wait_row 19 "Tagging record"
  expect_row 19 "$(tagging_row "BUOY 7")"
  expect_row 14 "$(tag_row "")"
  send_zda 184503
  wait_row 14 "BUOY 7"
  expect_row 14 "$(tag_row "BUOY 7")"
  # The notice stays until the next record without a tag.
  expect_row 19 "$(tagging_row "BUOY 7")"
  send_fix 184504
  wait_row 14 "^║ Tag message: +║$"
  expect_row 19 ""
}

# Ends the program with Ctrl+Z and waits for it: read after the position of
# one more fix, the key is deferred, and the program ends at the poll after
# that fix's time record. Expects exit status 0.
end_recording() {
  send_keys C-z
  settle
  send_gll "$1"
  send_zda "$1"
  local status
  status=$(wait_for_exit 10)
  [ "$status" = 0 ] || fail "exit status $status after Ctrl+Z"
}

# Records every byte fixlog writes to its terminal from now on, in order:
# a message that is overwritten within one pass never stays on the screen
# long enough to be captured, but it does pass through the terminal.
record_terminal() {
  TERMINAL_LOG=$WORK/terminal.log
  : >"$TERMINAL_LOG"
  tmux -L "$SOCK" pipe-pane -t e2e -O "cat >> '$TERMINAL_LOG'"
}

# Waits until the recorded output, read as one line of bytes, matches the
# extended regular expression $1.
wait_for_output() {
  local pattern=$1 seconds=${2:-10}
  local deadline=$((SECONDS + seconds))
  while ((SECONDS < deadline)); do
    if tr -d '\n' <"$TERMINAL_LOG" | LC_ALL=C grep -Eaq -- "$pattern"; then return 0; fi
    sleep 0.05
  done
  fail "the terminal never received /$pattern/ within ${seconds}s: $(cat -v "$TERMINAL_LOG")"
}
