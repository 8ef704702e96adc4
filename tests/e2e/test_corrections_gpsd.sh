#!/usr/bin/env bash
# CORRECTIONS with a receiver behind gpsd: gpsd's NMEA watch only reports, so nothing can go to
# the receiver that way. Row 17 says so as soon as the port is open (before any caster
# answers), the event log once, and recording goes on.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_network.sh"

command -v gpsfake >/dev/null || fail "gpsfake (Debian package gpsd-clients) is not installed"

make_sim_log "$WORK/fixes.nmea" 10 --start 18:45:00 --date 21-12-1995
port=$(free_port)
caster=$(free_port)  # nothing listens there: the reason given must still be gpsd's
write_standard_cfg "" 0 Y N 0 -8
write_dev "gpsd://127.0.0.1:$port"
printf 'CORRECTIONS = ntrip://rover:hidden-pw@127.0.0.1:%s/NEAR\n' "$caster" >>"$WORK/FIXLOG.DEV"
start_terminal
run_fixlog
answer_questions 1 gpsd n
# The log over and over, a sentence every 0.1 s.
start_gpsfake "$port" "$WORK/fixes.nmea" -c 0.1
answer ""
wait_for "^COM1: 4800,N,8,1,ASC" 10
wait_row 17 "^Corrections: a gpsd:// port only reads: they cannot reach the receiver$" 15
wait_for_lines GPSD.000 3 20
wait_for_file FIXLOG.LOG "corrections ntrip://rover@127\.0\.0\.1:$caster/NEAR: a gpsd:// port only reads" 5
! grep -rqF hidden-pw "$WORK/FIXLOG.LOG" || fail "the password is in the event log"
end_with_ctrl_z
