#!/usr/bin/env bash
# Receivers that send no GLL, the first half of their captures (tests/e2e/captures/SOURCES.md):
# with the default POSITION and TIME every epoch gpsd decodes as a fix has its position in the
# data file, each record where gpsd puts the fix at its own second (check_gll_less).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_captures.sh"

command -v gpsfake >/dev/null || fail "gpsfake (Debian package gpsd-clients) is not installed"
[ -d "$CAPTURES" ] || fail "no captures at $CAPTURES"
check_gll_less first
echo "ok"
