#!/usr/bin/env bash
# The data directory is a small file system that fills up while recording: the write that
# finds it full is taken back to the file's last line end, so the data file and its quality
# file each end in a whole line, and no cut record is left for a reader to take. The
# retries watch the file system, and once room is made recording resumes within moments,
# however long the back-off has grown, in the next file (the failed attempts took no number).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_continuity.sh"

write_continuity_cfg 0 Y
write_dev
printf 'QUALITY = on\n' >>"$WORK/FIXLOG.DEV"
make_log "$WORK/fixes.nmea" 0 3000
mkdir "$WORK/D"
mount -t tmpfs -o size=64k,mode=777 fixlog-e2e "$WORK/D" || fail "cannot mount a tmpfs"
# Lazily, in case the program still holds a file there.
unmount_disk() { umount -l "$WORK/D"; }
CLEANUP_STEPS+=(unmount_disk)
start_replay "$WORK/fixes.nmea"
start_terminal
run_fixlog
answer_questions 1 d/full N ""
wait_for_lines D/FULL.000 5

# Fill what is left, and keep it full: a page the file system finds again (its count of
# free pages is kept loosely) goes to the filler too, so the program's writes find no room.
dd if=/dev/zero of="$WORK/D/filler" bs=4k 2>/dev/null || true # until it is full
keep_full() {
  while [ ! -e "$WORK/room" ]; do
    dd if=/dev/zero bs=4k count=1 >>"$WORK/D/filler" 2>/dev/null || true
    sleep 0.05
  done
}
keep_full &
filler_pid=$!
make_room() { touch "$WORK/room"; wait "$filler_pid" 2>/dev/null; }
CLEANUP_STEPS+=(make_room)
wait_for "Attempting data recovery in 8 s" 60
wait_for_file FIXLOG.LOG "wait 8 s before the next attempt"
make_room
rm "$WORK/D/filler"
freed=$(date +%s%N)
wait_until 10 "recording never resumed after room came back" complete_lines D/FULL.001 1
resumed_ms=$((($(date +%s%N) - freed) / 1000000))
grep -q "wait the directory can be written again: trying at once" "$WORK/FIXLOG.LOG" ||
  fail "the wait did not end on the room coming back"
wait_for_lines D/FULL.001 5
send_keys C-z
status=$(wait_for_exit 10)
[ "$status" = 0 ] || fail "exit status $status"

# Every file ends in a whole line: the records checker refuses a cut one in the data files.
for file in "$WORK"/D/FULL.*; do
  [ -s "$file" ] || fail "$(basename "$file") is empty"
  [ "$(tail -c 2 "$file" | od -An -tx1 | tr -d ' ')" = 0d0a ] ||
    fail "$(basename "$file") ends in a cut line: $(tail -c 40 "$file" | od -An -c | tr -s ' ')"
done
records D/FULL.000 >/dev/null
records D/FULL.001 >/dev/null
[ -e "$WORK/D/FULL.002" ] && fail "a failed attempt used up a file number"
grep -q "quality D/FULL.000.csv: Disk full" "$WORK/FIXLOG.LOG" ||
  echo "(the data file's write failed first: the quality file did not stop on its own)"
echo "ok (recording again $resumed_ms ms after room was made)"
