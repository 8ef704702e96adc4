#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test FIXLOG.
set -euo pipefail

# Build and unit tests; clang and its runtime for the fuzz targets; shellcheck for
# the script gate; the export tool's libraries; the real peers the tests talk to
# (gpsd, GPSBabel, GDAL, librsvg), the man-page checker, and the package's tools
# (dpkg-shlibdeps, lintian, and systemd-analyze for the service unit).
packages=(cmake g++ ninja-build libgtest-dev libgmock-dev libbenchmark-dev libasound2-dev
          tmux clang-format python3 clang libclang-rt-14-dev shellcheck
          nlohmann-json3-dev libpugixml-dev libcli11-dev
          gpsd gpsd-clients gpsbabel gdal-bin librsvg2-bin mandoc man-db time lintian dpkg-dev
          systemd)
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
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get "${lock_wait[@]}" install -y -qq "${missing[@]}"
fi
