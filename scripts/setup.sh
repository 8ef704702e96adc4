#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test FIXLOG, or only to
# build its programs.
set -euo pipefail

# Usage: scripts/setup.sh [--programs | --package]
#   --programs: only what building and running fixlog and fixlog-sim needs (the demo)
#   --package:  that, the export tool's libraries and dpkg-shlibdeps (scripts/package.sh)
#   no option:  everything the tests, the lint, the fuzz targets and the benchmarks need

# The compiler, the build tools, CLI11 and the sound card's headers build the two
# programs.
programs=(cmake g++ ninja-build libcli11-dev libasound2-dev)
case "${1:-}" in
  --programs) packages=("${programs[@]}") ;;
  --package) packages=("${programs[@]}" nlohmann-json3-dev libpugixml-dev dpkg-dev) ;;
  "")
    # Besides: the unit tests and benchmarks; clang and its runtime for the fuzz
    # targets; shellcheck for the script gate; the export tool's libraries; the real
    # peers the tests talk to (gpsd, GPSBabel, GDAL, librsvg; Chromium and poppler for
    # the survey report; chrony and RTKLIB's str2str for the clock and the corrections),
    # the man-page checker, the package's tools (dpkg-shlibdeps, lintian, and
    # systemd-analyze for the service unit), and strace, with which a test watches the
    # order of the program's file calls.
    packages=("${programs[@]}" libgtest-dev libgmock-dev libbenchmark-dev
              tmux clang-format python3 clang libclang-rt-14-dev shellcheck
              nlohmann-json3-dev libpugixml-dev
              gpsd gpsd-clients gpsbabel gdal-bin librsvg2-bin mandoc man-db time lintian dpkg-dev
              chromium poppler-utils chrony rtklib systemd strace) ;;
  *) echo "usage: scripts/setup.sh [--programs | --package]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  # Another apt (an unattended upgrade on a fresh machine) may hold the lock:
  # apt waits for it up to ten minutes instead of failing at once.
  lock_wait=(-o DPkg::Lock::Timeout=600)
  if fuser /var/lib/dpkg/lock-frontend /var/lib/apt/lists/lock >/dev/null 2>&1; then
    echo "Waiting for another apt or dpkg to finish (up to 10 minutes)..."
  fi
  $SUDO apt-get "${lock_wait[@]}" update -qq
  # chrony's package starts its daemon, which would steer this machine's clock: no service is
  # started while installing (the tests start a chronyd of their own, with -x, that never
  # touches the clock).
  no_start=""
  if [ ! -e /usr/sbin/policy-rc.d ]; then
    no_start=/usr/sbin/policy-rc.d
    printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$no_start" >/dev/null
    $SUDO chmod 755 "$no_start"
  fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get "${lock_wait[@]}" install -y -qq "${missing[@]}"
  [ -z "$no_start" ] || $SUDO rm -f "$no_start"
fi
