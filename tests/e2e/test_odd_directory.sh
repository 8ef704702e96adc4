#!/usr/bin/env bash
# A working directory the user cannot write in is refused before the questions,
# with one stderr line that says so, and nothing is created there.
source "$(dirname "$0")/lib.sh"

[ "$(id -u)" = 0 ] || { echo "skipped: needs root to run fixlog as nobody"; exit 0; }
write_dev
write_standard_cfg
chmod 755 "$WORK"
setpriv --reuid=65534 --regid=65534 --clear-groups test -w "$WORK" &&
  fail "nobody may write in $WORK: nothing to refuse"
status=0
(cd "$WORK" && setpriv --reuid=65534 --regid=65534 --clear-groups "$FIXLOG_BIN" \
  </dev/null >"$WORK/out" 2>"$WORK/err") || status=$?
[ "$status" = 2 ] || fail "exit status $status in a directory it cannot write in"
grep -Eq "^fixlog: cannot write in this directory \($WORK\): Permission denied$" "$WORK/err" ||
  fail "stderr is [$(cat "$WORK/err")]"
[ -s "$WORK/out" ] && fail "something was shown before the refusal: [$(cat "$WORK/out")]"
for made in "$WORK"/*; do
  case ${made##*/} in
    FIXLOG.CFG | FIXLOG.DEV | out | err) ;;
    *) fail "a file was made: $made" ;;
  esac
done
echo "ok"
