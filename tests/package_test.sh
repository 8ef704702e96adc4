#!/usr/bin/env bash
# The Debian package made from the built tree: apt accepts it with its
# dependencies (a dry run of `apt-get install ./fixlog_*.deb` on this machine),
# it installs into a clean root (dpkg --root: this machine has no chroot or
# container to spare), the programs there are stripped and run, man finds
# fixlog(1), the documents are where they belong, the licence is BSD-2-Clause, and
# lintian reports no error and no warning.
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

# A root of its own, with an empty package database.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
dpkg --root="$root" --log=/dev/null --force-depends -i "$package" >"$work/dpkg.out" 2>&1 ||
  fail "dpkg --root -i: $(cat "$work/dpkg.out")"
dpkg --root="$root" -s fixlog | grep -q '^Status: install ok installed' || fail "not installed"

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
