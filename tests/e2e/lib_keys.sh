# shellcheck shell=bash
# Helpers for the operator-key tests, sourced after lib.sh.
#
# The receiver is fed one sentence at a time. A key is taken as soon as it is
# typed, so a test types it between the sentences that must come before and
# after it, and waits for it to show before it sends the next.

RECEIVER_LINK=$WORK/gps

# The fix used throughout: 48°23.517' N (or another latitude), 123°27.864' W, at
# UTC hhmmss; bodies for the simulator.
gll_at() { printf 'GPGLL,%s,N,12327.864,W,%s.00,A' "${2:-4823.517}" "$1"; }
zda_at() { printf 'GPZDA,%s.00,21,12,1995,00,00' "$1"; }
send_gll() { feed "$(gll_at "$@")"; }
send_zda() { feed "$(zda_at "$1")"; }

# A fresh run: FIXLOG.CFG without rotation, the terminal, the fed receiver, and
# fixlog started with the start-up answers: interval in seconds, file name,
# decimal degrees (Y/N), header. Returns once the status screen and port are up.
start_key_run() {
  write_standard_cfg "" 0
  write_dev "$RECEIVER_LINK"
  # A test's own FIXLOG.DEV settings (STAMP = sentence, ...).
  [ -z "${DEV_EXTRA:-}" ] || printf '%s\n' "$DEV_EXTRA" >>"$WORK/FIXLOG.DEV"
  start_terminal
  # bash saves its history when the tmux server hangs it up, which can land
  # in the work directory while it is being removed.
  send_text "unset HISTFILE; clear"
  send_keys Enter
  start_feeder "$RECEIVER_LINK"
  KEY_RUN_FILE="$2.000"
  start_recording "$@"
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

tag_row() { box_row "Tag message:" "$1"; }
# Row 19: the typed field, and from column 49 the tagging notice.
tagging_row() { printf '%-48s%s' "$1" "-> Tagging record <-"; }

# The tag «BUOY 7» typed between fixes 184502 and 184503 of a 1 Hz receiver:
# it shows whole, Enter included, before the next sentence, and the tag
# completes fix 184503's record.
tag_buoy_7() {
  send_fix 184500
  send_fix 184501
  send_fix 184502
  send_text "BUOY 7"
  send_keys Enter
  wait_row 19 "Tagging record"
  expect_row 19 "$(tagging_row "BUOY 7")"
  expect_row 14 "$(tag_row "")"
  send_gll 184503
  send_zda 184503
  wait_row 14 "BUOY 7"
  expect_row 14 "$(tag_row "BUOY 7")"
  # The notice stays until the next record without a tag.
  expect_row 19 "$(tagging_row "BUOY 7")"
  send_fix 184504
  wait_row 14 "^║ Tag message: +║$"
  expect_row 19 ""
}

# The size of the run's data file.
data_size() { stat -c %s "$WORK/$KEY_RUN_FILE"; }
data_grew_past() { [ "$(data_size)" -gt "$1" ]; }

# Ends the program with Ctrl+Z and waits for it, expecting exit status 0. The key
# is typed once the position of one more fix is written and read before that
# fix's time sentence: the position's own time completes the record at once, or,
# with records stamped by their time sentence, the key waits for that sentence.
end_recording() {
  local size status
  size=$(data_size)
  send_gll "$1"
  wait_until 10 "the position of $1 was never written" data_grew_past "$size"
  press C-z
  send_zda "$1"
  status=$(wait_for_exit 10)
  [ "$status" = 0 ] || fail "exit status $status after Ctrl+Z"
}

