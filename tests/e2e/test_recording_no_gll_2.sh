#!/usr/bin/env bash
# Receivers that send no GLL, part 2 of 4 of their captures (check_gll_less in
# lib_captures.sh): every epoch gpsd decodes as a fix has its position in the data file.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_captures.sh"
check_gll_less 2 4
echo "ok"
