#!/usr/bin/env bash
# The Debian package made from the built tree: apt accepts it with its
# dependencies (a dry run of `apt-get install ./fixlog_*.deb` on this machine),
# it installs into a clean root (dpkg --root: this machine has no chroot or
# container to spare), its postinst makes the service's user, systemd reads its
# unit, the programs there are stripped and run, man finds fixlog(1), the
# documents are where they belong, the licence is BSD-2-Clause, and lintian
# reports no error and no warning.
# Usage: tests/package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/fixlog-package-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

package=$(bash "$source_dir/scripts/package.sh" "$build" "$work") || fail "scripts/package.sh"
arch=$(dpkg --print-architecture)
[ "$package" = "$work/fixlog_${version}_${arch}.deb" ] || fail "package named $package"

field() { dpkg-deb -f "$package" "$1"; }
if [ "$(field Package)" != fixlog ] || [ "$(field Version)" != "$version" ]; then
  fail "control: $(field Package) $(field Version)"
fi
grep -q 'libc6' <<<"$(field Depends)" || fail "Depends: $(field Depends)"
grep -q 'libstdc++6' <<<"$(field Depends)" || fail "Depends: $(field Depends)"
grep -q "librsvg2-bin" <<<"$(field Recommends)" || fail "Recommends: $(field Recommends)"

# apt resolves what the package needs against this machine's archive.
dry=$(apt-get -s -o Debug::NoLocking=1 install "$package" 2>&1) || fail "apt-get -s install: $dry"
grep -q "^Inst fixlog " <<<"$dry" || fail "apt-get -s install would not install fixlog: $dry"

# A root of its own, with an empty package database. It has no shell to run
# the postinst in, so dpkg runs it here, acting on the root (DPKG_ROOT), with
# the commands that would change this machine's users replaced by stand-ins
# that say how they were called.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$work/stand-ins"
: >"$root/var/lib/dpkg/status"
for command in getent adduser chown systemctl; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\n[ %s != getent ]\n' "$command" "$work/calls" "$command" \
    >"$work/stand-ins/$command"
  chmod +x "$work/stand-ins/$command"
done
PATH=$work/stand-ins:$PATH dpkg --root="$root" --log=/dev/null --force-depends \
  --force-script-chrootless -i "$package" >"$work/dpkg.out" 2>&1 ||
  fail "dpkg --root -i: $(cat "$work/dpkg.out")"
dpkg --root="$root" -s fixlog | grep -q '^Status: install ok installed' || fail "not installed"
# The service's user: a system user with its own group, in dialout; its directory.
expected_calls="getent passwd fixlog
adduser --quiet --system --group --home /var/lib/fixlog --no-create-home --gecos FIXLOG position logger fixlog
adduser --quiet fixlog dialout
chown fixlog:fixlog $root/var/lib/fixlog"
[ "$(cat "$work/calls")" = "$expected_calls" ] || fail "the postinst ran: $(cat "$work/calls")"
[ -d "$root/var/lib/fixlog" ] || fail "/var/lib/fixlog was not made"

# The unit is installed, and systemd reads it without a complaint.
unit=$root/lib/systemd/system/fixlog@.service
[ -f "$unit" ] || fail "fixlog@.service is not installed"
command -v systemd-analyze >/dev/null || fail "systemd-analyze is missing (scripts/setup.sh installs systemd)"
# Read from a copy whose program is the root's (this machine has no
# /usr/bin/fixlog), beside the machine's own units it depends on.
mkdir "$work/units"
sed "s|^ExecStart=/usr/bin/fixlog |ExecStart=$root/usr/bin/fixlog |" "$unit" >"$work/units/fixlog@.service"
grep -q "^ExecStart=$root/usr/bin/fixlog --no-screen$" "$work/units/fixlog@.service" ||
  fail "fixlog@.service runs no fixlog --no-screen"
verified=$(SYSTEMD_UNIT_PATH=$work/units: systemd-analyze verify --man=no fixlog@harbour.service 2>&1) ||
  fail "systemd-analyze verify: $verified"
[ -z "$verified" ] || fail "systemd-analyze verify: $verified"

for program in fixlog fixlog-sim fixlog-export; do
  bin=$root/usr/bin/$program
  [ -x "$bin" ] || fail "$program is not installed"
  readelf -S "$bin" | grep -q '\.symtab' && fail "$program is not stripped"
  [ "$("$bin" --version)" = "$program $version" ] || fail "$program --version: $("$bin" --version)"
done
page=$(MANPATH=$root/usr/share/man man -w fixlog) || fail "man -w fixlog found nothing"
[ "$page" = "$root/usr/share/man/man1/fixlog.1.gz" ] || fail "man -w fixlog: $page"
# The page names the installed FIXLOG.TXT.
zcat "$page" | grep -qF "/usr/share/doc/fixlog/FIXLOG.TXT" || fail "fixlog(1) names no FIXLOG.TXT"
for file in README.md FIXLOG.TXT FIXLOG.CFG FIXLOG.DEV copyright changelog.gz; do
  [ -f "$root/usr/share/doc/fixlog/$file" ] || fail "/usr/share/doc/fixlog/$file is missing"
done

# The licence: BSD-2-Clause, its text as LICENSE has it.
copyright=$root/usr/share/doc/fixlog/copyright
grep -qx 'License: BSD-2-Clause' "$copyright" || fail "copyright names no BSD-2-Clause: $(cat "$copyright")"
grep -q 'not redistributed' "$copyright" && fail "copyright still forbids redistribution"
grep -qF "$(sed -n '/^THIS SOFTWARE/p' "$source_dir/LICENSE")" "$copyright" ||
  fail "copyright lacks the licence's text"

# lintian: no error and no warning (notes are shown, not failed on).
command -v lintian >/dev/null || fail "lintian is not installed (scripts/setup.sh installs it)"
status=0
lintian --tag-display-limit 0 "$package" >"$work/lintian.out" 2>&1 || status=$?
if grep -Eq '^(E|W): ' "$work/lintian.out"; then
  fail "lintian: $(grep -E '^(E|W): ' "$work/lintian.out")"
fi
[ "$status" -eq 0 ] || fail "lintian failed ($status): $(cat "$work/lintian.out")"
cat "$work/lintian.out"
echo "ok"
