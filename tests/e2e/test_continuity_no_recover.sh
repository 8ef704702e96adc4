#!/usr/bin/env bash
# Without automatic recovery a device error ends the program: the notice stays on the
# screen, the data file keeps every record, and no further file is started. Only the
# exact text Y turns recovery on.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_continuity.sh"

write_dev
make_log "$WORK/fixes.nmea" 0 600
sgr=$'(\e\\[[0-9;]*m)*'
start_terminal

for recover in N y; do
  rm -f "$WORK/status" "$WORK"/SURVEY.*
  send_keys "clear" Enter
  write_continuity_cfg 0 "$recover"
  start_replay "$WORK/fixes.nmea"
  run_fixlog
  answer_questions 1 survey N ""
  wait_for_lines SURVEY.000 4
  unplug
  status=$(wait_for_exit 10)
  # Not the end that was asked for: a status of its own.
  [ "$status" = 3 ] || fail "auto recover $recover: exit status $status"

  [ "$(link_row)" = "A device timeout or similar error has occurred." ] ||
    fail "auto recover $recover: notice not on row 16"
  grep -Eq $'\e\\[5m'"$sgr"$'\e\\[93m'"$sgr"'A device timeout' <<<"$(screen_with_colours)" ||
    fail "auto recover $recover: notice not blinking yellow"
  # The line saying why it ended comes under the last row in use (row 23's blanks of the
  # recovery show nothing), and the shell's prompt below it.
  [ "$(screen_row 23)" = "fixlog: COM1 is $WORK/gps: the device hung up or was unplugged" ] ||
    fail "auto recover $recover: row 23 is [$(screen_row 23)]"
  [ "$(screen_row 24)" = '$' ] || fail "auto recover $recover: row 24 is [$(screen_row 24)]"
  [ "$(cursor_row)" = 24 ] || fail "auto recover $recover: cursor on row $(cursor_row)"
  grep -q "Attempting data recovery" <<<"$(screen_text)" &&
    fail "auto recover $recover: a recovery was attempted"
  [ "$(screen_cells 2 27 10)" = SURVEY.000 ] || fail "auto recover $recover: file name changed"
  [ -e "$WORK/SURVEY.001" ] && fail "auto recover $recover: SURVEY.001 was started"

  recs=$(records SURVEY.000)
  grep -Eq '^(P[0-9]+ )?P[0-9]+ T[0-9]+$' <<<"$(head -1 <<<"$recs")" ||
    fail "auto recover $recover: first line of SURVEY.000 is [$(head -1 <<<"$recs")]"
  expect_steady SURVEY.000 "$recs"
done
echo "ok"
