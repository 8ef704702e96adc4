#!/usr/bin/env bash
# fixlog --tag and --status, run in the recording's directory: the tag goes on
# the next record, the status names the current file. Both refuse a planted
# link and another user's socket; a second fixlog in the directory is refused.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_keys.sh"
source "$(dirname "$0")/lib_service.sh"

# fixlog run in a directory with arguments; sets $status, $out and $err.
ask() {
  local dir=$1
  shift
  status=0
  (cd "$dir" && timeout -s KILL 10 "$FIXLOG_BIN" "$@" >"$WORK/ask.out" 2>"$WORK/ask.err") || status=$?
  out=$(cat "$WORK/ask.out")
  err=$(cat "$WORK/ask.err")
}

ask "$WORK" --status
if ! { [ "$status" = 1 ] && [ "$err" = "fixlog: no FIXLOG is recording in this directory" ]; }; then
  fail "--status with none recording: $status '$err'"
fi

write_standard_cfg "" 0
write_dev "$RECEIVER_LINK"
start_feeder "$RECEIVER_LINK"
start_service --interval 1 --file tags --decimal N --header ""
wait_for_port_open 15
send_zda 184458
send_zda 184459
send_gll 184500
send_zda 184500
wait_for_lines TAGS.000 1

ask "$WORK" --status
[ "$status" = 0 ] || fail "--status: status $status, $err"
grep -qx 'file TAGS.000' <<<"$out" || fail "--status: $out"
grep -qx 'last record 10:45:00' <<<"$out" || fail "--status: $out"

ask "$WORK" --tag "Buoy 7"
[ "$status" = 0 ] || fail "--tag: status $status, $err"
[ "$out" = "the tag goes on the next record" ] || fail "--tag: '$out'"
send_gll 184501
send_zda 184501
send_gll 184502
send_zda 184502
wait_for_lines TAGS.000 3
expect_bytes TAGS.000 "4823.517 -12327.864 104500\r\n4823.517 -12327.864 104501 Buoy 7\r\n\
4823.517 -12327.864 104502\r\n"

# A second recorder in the same directory.
status=0
(cd "$WORK" && timeout -s KILL 10 "$FIXLOG_BIN" --interval 1 --file two --decimal N --header "" \
  </dev/null >/dev/null 2>"$WORK/second.err") || status=$?
if ! { [ "$status" = 2 ] && [ "$(cat "$WORK/second.err")" = "fixlog: another FIXLOG is recording in this directory" ]; }; then
  fail "a second fixlog: $status $(cat "$WORK/second.err")"
fi

# A link planted as the socket, pointing at the live one: never followed.
mkdir "$WORK/planted"
ln -s "$WORK/FIXLOG.CTL" "$WORK/planted/FIXLOG.CTL"
for request in --status "--tag=planted"; do
  ask "$WORK/planted" "$request"
  if ! { [ "$status" = 1 ] && [ "$err" = "fixlog: FIXLOG.CTL is a link: not followed (remove it)" ]; }; then
    fail "$request through a link: $status '$err'"
  fi
done

# Another user's socket: not asked.
mkdir "$WORK/foreign"
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET).bind(sys.argv[1])' \
  "$WORK/foreign/FIXLOG.CTL"
chown 65534:65534 "$WORK/foreign/FIXLOG.CTL"
for request in --status "--tag=foreign"; do
  ask "$WORK/foreign" "$request"
  if ! { [ "$status" = 1 ] && [ "$err" = "fixlog: FIXLOG.CTL belongs to another user: not used" ]; }; then
    fail "$request to another user's socket: $status '$err'"
  fi
done

kill -TERM "$SERVICE_PID"
[ "$(service_exit)" = 0 ] || fail "exit status after SIGTERM"
[ -e "$WORK/FIXLOG.CTL" ] && fail "the socket outlived the recorder"
grep -q 'planted\|foreign' "$WORK/TAGS.000" && fail "a refused tag was recorded"
echo "ok"
