#!/usr/bin/env bash
# The ledger soak with the receiver behind a TCP bridge that is stopped and started again.
SOAK_SOURCE=tcp exec bash "$(dirname "$0")/test_continuity_soak.sh"
