#!/usr/bin/env bash
# The long ledger soak (not part of CI's time): tests/e2e/test_continuity_soak.sh run for
# 12 minutes of wall time, 12 h of receiver time, with 20 unplug/replugs and 5 pauses.
# Usage: scripts/soak.sh [MINUTES] [RATE]  (defaults 12 and 10 fixes a second)
# Builds first; prints the run's figures on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-12}
rate=${2:-10}
dir=$(bash scripts/build.sh)
export FIXLOG_BIN=$PWD/$dir/fixlog FIXLOG_SIM=$PWD/$dir/fixlog-sim
export FIXLOG_EXPORT=$PWD/$dir/fixlog-export FIXLOG_SOURCE=$PWD
SOAK_SECONDS=$((minutes * 60)) SOAK_RATE=$rate SOAK_UNPLUGS=20 SOAK_PAUSES=5 \
  bash tests/e2e/test_continuity_soak.sh
