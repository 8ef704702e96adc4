#!/usr/bin/env bash
# The long ledger soak (not part of CI's time): tests/e2e/test_continuity_soak.sh run for
# MINUTES of wall time on a serial port, with 20 unplug/replugs and 5 pauses, then for a
# third of that over TCP, with 3 restarts of the source and 2 pauses; the receiver's clock
# runs 60 times the wall clock (12 minutes: 12 h of receiver time).
# Usage: scripts/soak.sh [MINUTES] [RATE]  (defaults 12 and 10 fixes a second)
# Builds first; prints each run's figures on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-12}
rate=${2:-10}
dir=$(bash scripts/build.sh --target fixlog --target fixlog-sim --target fixlog-export)
export FIXLOG_BIN=$PWD/$dir/fixlog FIXLOG_SIM=$PWD/$dir/fixlog-sim
export FIXLOG_EXPORT=$PWD/$dir/fixlog-export FIXLOG_SOURCE=$PWD
SOAK_SECONDS=$((minutes * 60)) SOAK_RATE=$rate SOAK_SOURCE=serial SOAK_UNPLUGS=20 SOAK_PAUSES=5 \
  bash tests/e2e/test_continuity_soak.sh
SOAK_SECONDS=$((minutes * 20)) SOAK_RATE=$rate SOAK_SOURCE=tcp SOAK_RESTARTS=3 SOAK_PAUSES=2 \
  bash tests/e2e/test_continuity_soak.sh
