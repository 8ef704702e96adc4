#!/usr/bin/env bash
# A receiver on the network: COM1 = tcp://HOST:PORT. A bad URL in FIXLOG.DEV is refused
# before anything is shown; a loopback server serving a log made by fixlog-sim is recorded
# line for line; its closing mid-line is a vanished device, the refused reconnects are
# retried with the usual waits, and recording goes on in a new file once it is back; a host
# that does not resolve is a device that is unavailable, without a hang.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_network.sh"

write_standard_cfg "" 0 Y N 0 -8
start_terminal

# A bad URL: the file, the line and the fault, exit status 2.
printf 'CLOCK = program\nSOUND = off\nCOM1 = tcp://mux\n' >"$WORK/FIXLOG.DEV"
run_fixlog
wait_for 'FIXLOG\.DEV line 3: bad COM1 URL "tcp://mux": no port: tcp://HOST:PORT' 5
[ "$(wait_for_exit 5)" = 2 ] || fail "a bad URL did not end with status 2"

# A recorded stream, cut in the middle of a line after 100 lines.
make_sim_log "$WORK/fixes.nmea" 30 --start 18:45:00 --date 21-12-1995
log_pairs "$WORK/fixes.nmea" >"$WORK/pairs"
port=$(free_port)
write_dev "tcp://127.0.0.1:$port"
start_nmea_server "$port" "$WORK/fixes.nmea" 100
send_keys "clear" Enter
start_recording 1 stream n ""
wait_for " \*\*\* Warning: Data Error \*\*\*" 20
# The status screen names the receiver's URL beside the NMEA mode; row 16 keeps the settings.
expect_row 8 "FILE DATA:   (NMEA 0183 Standard)  COM1 = tcp://127.0.0.1:$port"
row_matches 16 "^COM1: 4800,N,8,1,ASC" || fail "row 16 is [$(screen_row 16)]"
[[ "$(screen_cells 2 27 10)" =~ ^STREAM\.00[1-9]$ ]] || fail "the closed connection did not start a next file"
# Back after two seconds: the refused reconnects wait 1 s, 2 s ... and then record again.
# Sets $last to the newest data file after STREAM.000; succeeds once it holds the log's end.
resumed_to_end() {
  local files=("$WORK"/STREAM.[0-9][0-9][0-9])  # data files, not their quality files
  last=${files[-1]}
  [ "$last" != "$WORK/STREAM.000" ] && [ -s "$last" ] &&
    [ "$(pair_run "${last##*/}" "$WORK/pairs" | cut -d' ' -f2)" = 30 ]
}
wait_until 30 "recording did not resume to the log's end" resumed_to_end
first=$(pair_run STREAM.000 "$WORK/pairs") || fail "STREAM.000 is not consecutive records of the log"
[ "${first%% *}" -le 2 ] || fail "STREAM.000 starts at pair ${first%% *}"
resumed=$(pair_run "${last##*/}" "$WORK/pairs")
((${resumed%% *} > ${first##* })) || fail "records before the cut came again after it"
# What the reconnection cost: the pairs between the last record before the cut and the first
# after it (the cut line itself and the sentence the reopened port starts inside are lost).
lost=$((${resumed%% *} - ${first##* } - 1))
((lost <= 2)) || fail "$lost pairs lost while reconnecting"
# The log is over; with the server gone the program is in a recovery wait, which Ctrl+Z ends.
kill "${SIM_PIDS[-1]}"
end_with_ctrl_z

# A name that does not resolve (the reserved .invalid domain: nothing is asked of any name
# server): the device is unavailable at once, and recovery moves on.
rm -f "$WORK/status"
write_dev "tcp://receiver.invalid:10110"
send_keys "clear" Enter
run_fixlog
answer_questions 1 nowhere n ""
wait_for "Attempting data recovery" 5
expect_row 8 "FILE DATA:   (NMEA 0183 Standard)  COM1 = tcp://receiver.invalid:10110"
[[ "$(screen_cells 2 27 11)" =~ ^NOWHERE\.00[1-9]$ ]] || fail "no recovery into the next file"
left=("$WORK"/NOWHERE.*)
[ -e "${left[0]}" ] && fail "failed attempts left files: ${left[*]}"
send_keys C-z
[ "$(wait_for_exit 10)" = 0 ] || fail "exit status after Ctrl+Z in the recovery wait"
echo "ok ($lost pairs lost while reconnecting)"
