#!/usr/bin/env bash
# Makes the Debian package fixlog_VERSION_ARCH.deb: the three programs stripped
# in /usr/bin, the man pages, the README, FIXLOG.TXT, the samples, the change log
# and the copyright file (BSD-2-Clause, from LICENSE) in /usr/share/doc/fixlog,
# the service unit fixlog@.service and the postinst that makes its user,
# the libraries the programs link declared as dependencies (dpkg-shlibdeps) and
# librsvg2-bin recommended for PNG. Prints the package's path.
# Usage: scripts/package.sh [BUILD_DIR [OUTPUT_DIR]]
#   Without BUILD_DIR it installs what building the programs needs and builds
#   them in build-package/ (no tests); a BUILD_DIR given gets the programs it
#   lacks built. The package goes to OUTPUT_DIR (default .).
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$(pwd)
if [ -z "${1:-}" ]; then
  bash scripts/setup.sh --package >&2
  cmake -S . -B build-package -G Ninja -DFIXLOG_WERROR=ON -DFIXLOG_TESTS=OFF \
    -DFIXLOG_BENCHMARKS=OFF >&2
fi
build=$(cd "${1:-build-package}" && pwd)
mkdir -p "${2:-.}"
out=$(cd "${2:-.}" && pwd)
umask 022

# Up to date with the source, whatever was built before (the demo builds two).
cmake --build "$build" --target fixlog fixlog-sim fixlog-export >&2
for program in fixlog fixlog-sim fixlog-export; do
  [ -x "$build/$program" ] || { echo "package: $build/$program is not built" >&2; exit 1; }
done
version=$("$build/fixlog" --version | cut -d' ' -f2)
arch=$(dpkg --print-architecture)
work=$(mktemp -d "${TMPDIR:-/tmp}/fixlog-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root

DESTDIR=$root cmake --install "$build" --prefix /usr --strip >/dev/null
doc=$root/usr/share/doc/fixlog
gzip -9n "$root"/usr/share/man/man1/*.1

# A native package's change log, in the form dpkg reads; the project's own
# CHANGELOG.md goes beside it.
gzip -9nc "$source_dir/CHANGELOG.md" >"$doc/CHANGELOG.md.gz"
{
  printf 'fixlog (%s) unstable; urgency=medium\n\n' "$version"
  printf '  * FIXLOG %s; the changes are in CHANGELOG.md.gz.\n\n' "$version"
  printf ' -- FIXLOG developers <fixlog@example.org>  %s\n' \
    "$(date -R -u -d "@$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || date +%s)")"
} | gzip -9n >"$doc/changelog.gz"
# The machine-readable copyright file; the licence's text is LICENSE's, its
# permissions and disclaimer as one paragraph each line of the format wants.
{
  cat <<'COPYRIGHT'
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: fixlog
Comment: Field position logger for NMEA 0183 receivers. The programs are
 built with the header-only libraries CLI11 (BSD-3-Clause) and, in
 fixlog-export, nlohmann-json (MIT).

Files: *
Copyright: 2026-2027 the FIXLOG authors
License: BSD-2-Clause
COPYRIGHT
  sed -n '/^Redistribution/,$p' "$source_dir/LICENSE" | sed 's/^$/./; s/^/ /'
} >"$doc/copyright"

# The shared libraries the programs need, as dpkg-shlibdeps finds them.
mkdir -p "$work/shlibs/debian"
printf 'Source: fixlog\n\nPackage: fixlog\nArchitecture: any\n' >"$work/shlibs/debian/control"
depends=$(cd "$work/shlibs" &&
  dpkg-shlibdeps -O "$root"/usr/bin/fixlog "$root"/usr/bin/fixlog-sim "$root"/usr/bin/fixlog-export \
    2>/dev/null | sed -n 's/^shlibs:Depends=//p')

# The unattended recorder: one instance a survey directory, as the user the
# postinst makes.
install -D -m 0644 "$source_dir/packaging/fixlog@.service" "$root/lib/systemd/system/fixlog@.service"

mkdir -p "$root/DEBIAN"
install -m 0755 "$source_dir/packaging/postinst" "$root/DEBIAN/postinst"
(cd "$root" && find lib usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
cat >"$root/DEBIAN/control" <<CONTROL
Package: fixlog
Version: $version
Architecture: $arch
Maintainer: FIXLOG developers <fixlog@example.org>
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $depends, adduser
Recommends: librsvg2-bin, libasound2
Suggests: gpsd, gpsbabel
Section: misc
Priority: optional
Description: field position logger for NMEA 0183 receivers
 FIXLOG reads a GPS receiver's NMEA 0183 sentences from a serial port, TCP or
 gpsd, and writes sampled records of position and local time to numbered text
 data files while an 80x25 status screen shows the position, the local time
 and the tag message. Surveyors tag records, pause and end from the keyboard;
 long recordings rotate into numbered files and a device error continues in
 the next one.
 .
 fixlog-sim simulates a receiver on a pseudo-terminal; fixlog-export writes
 the data files as GPX, GeoJSON, CSV, KML, SVG or PNG (PNG with librsvg2-bin).
CONTROL

package=$out/fixlog_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$package" >/dev/null
echo "$package"
