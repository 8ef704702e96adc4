#!/usr/bin/env bash
# A full disk, made by a file-size limit (RLIMIT_FSIZE: every write past it fails with EFBIG,
# which is "Disk full"): writing the header line fails, recovery moves on to the next file at
# once and recording goes on there with the first set-up's answers (an interval of 2 s: one
# record every two fixes) and a working tag field. Then the disk stays full for a while: each
# attempt fails, waits longer, and leaves no file behind (nor a file number used up); once
# there is room again recording resumes in the next file, and only the fixes sent meanwhile
# are missing.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_continuity.sh"

# set_file_limit BYTES|unlimited: the limit of the fixlog running in the pane.
set_file_limit() { prlimit --pid "$(fixlog_pid)" --fsize="$1:unlimited" || fail "prlimit $1"; }

write_continuity_cfg 0 Y
write_dev
printf 'LOG = off\n' >>"$WORK/FIXLOG.DEV" # the log would be held to the limit as well
make_log "$WORK/fixes.nmea" 0 2000
start_replay "$WORK/fixes.nmea"
# The receiver holds its fixes until the disk has room again.
kill -STOP "${SIM_PIDS[0]}"
resume_receiver() { kill -CONT "${SIM_PIDS[0]}" 2>/dev/null; }
CLEANUP_STEPS+=(resume_receiver)
start_terminal
record_terminal
# Room for no byte while the questions are answered: the header line fails.
send_keys "(ulimit -S -f 0; exec $FIXLOG_BIN); echo \$? > status" Enter
answer_questions 2 survey N "Run C"
wait_until 10 "no recovery into SURVEY.001" test -e "$WORK/SURVEY.001"
set_file_limit unlimited
resume_receiver

wait_for " \*\*\* Warning: Data Error \*\*\*" 15
[ "$(screen_cells 2 27 10)" = SURVEY.001 ] || fail "row 2 does not name SURVEY.001"
(($(terminal_count "A device timeout or similar error has occurred\.") == 1)) ||
  fail "the notice was not shown once"
wait_for_lines SURVEY.001 2
send_text "BUOY 7"
send_keys Enter
wait_for_file SURVEY.001 "BUOY 7"
wait_for_lines SURVEY.001 5

# Full again, for long enough that the attempts back off (1 s, 2 s, ...).
set_file_limit 0
full_start=$SECONDS
wait_for "Attempting data recovery in 2 s" 20
set_file_limit unlimited
full_over=$SECONDS
# Every attempt while the disk was full made SURVEY.002 and left it unwritten, so the one
# that works takes that number again.
resumed=SURVEY.002
wait_until 10 "recording never resumed after room came back" complete_lines "$resumed" 1
wait_for_lines "$resumed" 3
[ -e "$WORK/SURVEY.003" ] && fail "a failed attempt used up a file number"
# Within the last wait (at most 4 s here) of room coming back.
((SECONDS - full_over <= 6)) || fail "recording resumed $((SECONDS - full_over)) s after room came back"
send_keys C-z
status=$(wait_for_exit 10)
[ "$status" = 0 ] || fail "exit status $status"

# SURVEY.000 made no byte: removed. The attempts while the disk was full wrote nothing
# either, and left no file.
[ -e "$WORK/SURVEY.000" ] && fail "the empty SURVEY.000 was left behind"
for file in "$WORK"/SURVEY.*; do
  [ -s "$file" ] || fail "empty data file $(basename "$file") left behind"
done
# No header line in the file after a recovery; the program's first time record writes no
# time, so the first line holds the position before it and the next sampled one, two fixes
# on; then a record every two fixes, one of them tagged.
recs=$(records SURVEY.001)
expect_first SURVEY.001 "$recs" 2
expect_steady SURVEY.001 "$recs" 2
(($(grep -c ':BUOY 7$' <<<"$recs") == 1)) || fail "not one record tagged BUOY 7"
# What the full disk cost: the fixes between the last record it let through and the first
# after room came back; the resumed file goes on one record every two fixes.
after=$(records "$resumed")
expect_steady "$resumed" "$after" 2
first_after=$(head -1 <<<"$after")
first_after=${first_after%% *}
lost=$((${first_after#P} - $(last_fix "$recs") - 1))
((lost > 0)) || fail "no fix lost while the disk was full"
echo "ok (disk full for about $((full_over - full_start)) s: $lost fixes not recorded)"
