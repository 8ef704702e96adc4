#!/usr/bin/env bash
# A power cut must not lose a file whose lines were all made durable: the directory is
# synced after every data or quality file is created and every earlier file is renamed to
# its backup, before the file takes its first byte. The program runs under strace, and the
# order of its calls is checked: set-up over an earlier survey (a backup), then rotations.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_continuity.sh"

write_continuity_cfg 1 Y
write_dev
printf 'QUALITY = on\n' >>"$WORK/FIXLOG.DEV"
printf 'an earlier survey\r\n' >"$WORK/SYNC.000"
make_log "$WORK/fixes.nmea" 0 3000
start_replay "$WORK/fixes.nmea"
start_terminal
run_traced "-f -qq -o trace -e trace=openat,rename,renameat,renameat2,link,fsync,fdatasync,write"
answer_questions 1 sync N ""
# The receiver's clock runs five times as fast as ours: a rotation every 12 s.
wait_for_lines SYNC.002 2 60
send_keys C-z
status=$(wait_for_exit 15)
[ "$status" = 0 ] || fail "exit status $status"
[ -e "$WORK/SYNC.000.~1~" ] || fail "the earlier survey was not kept"

python3 - "$WORK/trace" <<'PY' || fail "the directory was not synced in time (trace: $WORK/trace)"
import re, sys

# Every call of the trace, in order: (pid, call, arguments, result).
calls = []
for line in open(sys.argv[1]):
    m = re.match(r'(\d+) +(\w+)\((.*)\) += (-?\d+)', line)
    if m:
        calls.append((m[1], m[2], m[3], int(m[4])))

directories = set()   # descriptors open on a directory
files = {}            # descriptor -> data or quality file name, until its first write
waiting = []          # names created or renamed whose directory is not synced yet
creates = renames = 0
for pid, call, args, result in calls:
    if call == 'openat' and result >= 0:
        name = re.search(r'"([^"]*)"', args)[1]
        if 'O_DIRECTORY' in args:
            directories.add(result)
        elif 'O_CREAT' in args and re.search(r'SYNC\.\d+(\.csv)?$', name):
            files[result] = name
            waiting.append(name)
            creates += 1
    elif call.startswith('rename') and result == 0 and 'SYNC.' in args:
        waiting.append(re.findall(r'"([^"]*)"', args)[-1])
        renames += 1
    elif call == 'fsync' and int(args) in directories:
        waiting.clear()
    elif call == 'write':
        fd = int(args.split(',')[0])
        if fd in files:
            name = files.pop(fd)
            if waiting:
                sys.exit(f'{name} written before its directory was synced after {waiting}')
print(f'{creates} creates and {renames} renames, each followed by a directory sync')
if creates < 6 or renames < 1:
    sys.exit('too few creates or renames seen')
PY
echo ok
