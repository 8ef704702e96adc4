#!/usr/bin/env bash
# The installed tree: programs stripped in bin, FIXLOG.TXT and the samples in
# share/doc/fixlog, man pages that the man tools read without a warning;
# --help, --version (the one version of the build) and bad options of every
# program; fixlog --help leaves the terminal as it found it.
# Usage: tests/install_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/fixlog-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"
for file in bin/fixlog bin/fixlog-sim bin/fixlog-export; do
  [ -x "$prefix/$file" ] || fail "$file is not installed"
  # Stripped without --strip being asked for.
  readelf -S "$prefix/$file" | grep -q '\.symtab' && fail "$file is not stripped"
done
for file in README.md FIXLOG.TXT FIXLOG.CFG FIXLOG.DEV; do
  [ -f "$prefix/share/doc/fixlog/$file" ] || fail "share/doc/fixlog/$file is not installed"
done
# Every link of the installed README to a file beside it leads to one.
doc=$prefix/share/doc/fixlog
while IFS= read -r target; do
  [ -e "$doc/${target%%#*}" ] || fail "the installed README links $target, which is not installed"
done < <(grep -oE '\]\([^)]+\)' "$doc/README.md" | sed 's/^](//; s/)$//' | grep -vE '^(#|[a-z]+:)')

for program in fixlog fixlog-sim fixlog-export; do
  page=$prefix/share/man/man1/$program.1
  [ -f "$page" ] || fail "man page $program(1) is not installed"
  lint=$(mandoc -T lint -W warning "$page" 2>&1) || fail "mandoc: $lint"
  [ -z "$lint" ] || fail "mandoc: $lint"
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man --warnings $program.1: $warnings"
  MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "^NAME" || fail "$program.1 shows no NAME"
  # Every option the program lists is in its man page.
  for option in $("$prefix/bin/$program" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u); do
    MANWIDTH=200 man -l "$page" 2>/dev/null | grep -q -- "$option" ||
      fail "$program.1 does not describe $option"
  done

  bin=$prefix/bin/$program
  out=$("$bin" --help) || fail "$program --help exits $?"
  [[ $out == *Usage:* ]] || fail "$program --help shows no usage"
  out=$("$bin" --version) || fail "$program --version exits $?"
  [ "$out" = "$program $version" ] || fail "$program --version says '$out', not '$program $version'"
  status=0
  err=$("$bin" --no-such-option 2>&1 >/dev/null) || status=$?
  [ "$status" -eq 2 ] || fail "$program --no-such-option exits $status, not 2"
  [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "$program: bad option message '$err'"
  [[ $err == "$program: unknown option '--no-such-option'"* ]] || fail "$program: bad option message '$err'"
  # The help: a usage line, a blank, a one-line summary, a blank, the options;
  # nothing wider than 80 columns.
  help=$("$bin" -h) || fail "$program -h exits $?"
  [[ $(sed -n 1p <<<"$help") == "Usage: $program"* ]] || fail "$program -h: $(sed -n 1p <<<"$help")"
  if [ -n "$(sed -n 2p <<<"$help")" ] || [ -z "$(sed -n 3p <<<"$help")" ] ||
    [ -n "$(sed -n 4p <<<"$help")" ] || [ "$(sed -n 5p <<<"$help")" != "Options:" ]; then
    fail "$program -h is not usage, summary, options: $help"
  fi
  wide=$(awk 'length > 80' <<<"$help")
  [ -z "$wide" ] || fail "$program -h is wider than 80 columns: $wide"
done

# Errors name the option and its range in plain numbers, and an unknown option
# is named before missing files.
export_error() {
  local status=0 err
  err=$("$prefix/bin/fixlog-export" "$@" 2>&1 >/dev/null) || status=$?
  [ "$status" -eq 2 ] || fail "fixlog-export $*: status $status"
  printf '%s\n' "$err"
}
for case in "--bogus|unknown option '--bogus'" \
  "--gap -5 A.000|--gap: '-5' is not a whole number from 0 to 86400" \
  "--hour-offset 30 A.000|--hour-offset: '30' is not a number from -24 to 24" \
  "--date 24-06-01 A.000|--date: '24-06-01' is not a date YYYY-MM-DD"; do
  IFS='|' read -r arguments message <<<"$case"
  # shellcheck disable=SC2086 # the arguments are words
  err=$(export_error $arguments)
  [ "$err" = "fixlog-export: $message (see fixlog-export --help)" ] || fail "fixlog-export $arguments: '$err'"
done

# The pages tell everything a program reads: fixlog(1) every FIXLOG.DEV key the
# reader knows, the network sources, the event log, the break key, every exit
# status and where FIXLOG.TXT is; each page every environment variable its
# program's code asks for; no page's footer is an empty "BSD".
source_dir=$(cd "$(dirname "$0")/.." && pwd)
shown() { MANWIDTH=200 man -l "$prefix/share/man/man1/$1.1" 2>/dev/null; }
fixlog_page=$(shown fixlog)
mapfile -t dev_keys < <(grep -oE '\{"[A-Z0-9]+",' "$source_dir/src/config/device_file.cpp" |
  cut -d'"' -f2 | sort -u)
((${#dev_keys[@]} >= 6)) || fail "no FIXLOG.DEV keys found in the reader"
for needle in "${dev_keys[@]}" FIXLOG.LOG tcp:// gpsd:// "Ctrl+\\" SIGTERM NO_COLOR \
  "$prefix/share/doc/fixlog/FIXLOG.TXT"; do
  grep -qF -- "$needle" <<<"$fixlog_page" || fail "fixlog(1) does not mention $needle"
done
# FIXLOG.TXT and the README's example block name every key too.
for key in "${dev_keys[@]}"; do
  grep -qE "^  $key = " "$prefix/share/doc/fixlog/FIXLOG.TXT" || fail "FIXLOG.TXT does not describe $key"
  grep -qE "^$key = " "$source_dir/README.md" || fail "the README's FIXLOG.DEV block lacks $key"
done
for status in 0 2 3 4 70 130; do
  grep -qE "^ +$status( |$)" <<<"$fixlog_page" || fail "fixlog(1) does not list exit status $status"
done
# Every word of a page's text lines is in what mandoc renders (a word that
# reads as a macro, a line that starts with a quote, is lost without a warning),
# and so is the text a quoting macro once swallowed.
for program in fixlog fixlog-sim fixlog-export; do
  rendered=$(mandoc -T ascii "$prefix/share/man/man1/$program.1" | col -b | tr -s ' \n' '  ')
  while IFS= read -r word; do
    grep -qw -- "$word" <<<"$rendered" || fail "$program(1) does not render the word '$word'"
  done < <(grep -v '^\.' "$prefix/share/man/man1/$program.1" | sed 's/\\[&e]//g; s/\\(..//g' |
    tr -cs "A-Za-z0-9_'-" '\n' | sed "s/^['-]*//; s/['-]*\$//" | grep -E '^[A-Za-z].' | sort -u)
done
grep -qE '("|“)No fix from the receiver("|”)' <<<"$fixlog_page" || fail "fixlog(1) loses No in a quote"
for pair in "fixlog:src" "fixlog-sim:tools/fixlog-sim" "fixlog-export:tools/fixlog-export"; do
  program=${pair%%:*} code=${pair#*:}
  page=$(shown "$program")
  tail -n 1 <<<"$page" | grep -q "FIXLOG $version" || fail "$program(1) footer: $(tail -n 1 <<<"$page")"
  while IFS= read -r variable; do
    grep -qF -- "$variable" <<<"$page" || fail "$program(1) does not mention $variable"
  done < <(grep -rhoE 'getenv\("[A-Z_]+"\)|\{"LC_ALL", "LC_CTYPE", "LANG"\}' "$source_dir/$code" \
    --include='*.cpp' --exclude='*_test.cpp' --exclude='*_bench.cpp' | grep -oE '[A-Z_]{3,}' | sort -u)
done

# fixlog takes no other argument.
status=0
err=$("$prefix/bin/fixlog" SURVEY 2>&1 >/dev/null) || status=$?
if [ "$status" -ne 2 ] || [ "$(printf '%s\n' "$err" | wc -l)" -ne 1 ]; then
  fail "fixlog SURVEY: status $status, '$err'"
fi

# fixlog --help on a terminal: the terminal's modes are the same afterwards
# and nothing but the text reached it (no control sequence).
python3 - "$prefix/bin/fixlog" <<'PY'
import os, pty, select, sys, termios
program = sys.argv[1]
master, slave = pty.openpty()
before = termios.tcgetattr(slave)
pid = os.fork()
if pid == 0:
    os.setsid()
    for fd in (0, 1, 2):
        os.dup2(slave, fd)
    os.execv(program, [program, "--help"])
# The help text fits the terminal's buffer: wait, then read what came.
_, status = os.waitpid(pid, 0)
after = termios.tcgetattr(slave)
output = b""
while select.select([master], [], [], 0.2)[0]:
    chunk = os.read(master, 4096)
    if not chunk:
        break
    output += chunk
if os.waitstatus_to_exitcode(status) != 0:
    sys.exit("fixlog --help on a terminal exits %d" % os.waitstatus_to_exitcode(status))
if after != before:
    sys.exit("fixlog --help changed the terminal's modes")
if b"\x1b" in output:
    sys.exit("fixlog --help sent control sequences: %r" % output[:80])
if b"Usage: fixlog" not in output:
    sys.exit("fixlog --help showed %r" % output[:80])
PY
echo "ok"
