#!/usr/bin/env bash
# A rotation that falls due while the receiver is silent opens the next file
# on time, on the program's clock, without waiting for a sentence.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_keys.sh"

write_standard_cfg "" 1
write_dev "$RECEIVER_LINK"
start_terminal
send_text "unset HISTFILE; clear"
send_keys Enter
start_feeder "$RECEIVER_LINK"
KEY_RUN_FILE=HUSH.000
start_recording 1 HUSH N ""

# The loop's entry computes the target from the clock's minute: that minute + 1.
send_zda 184458
wait_row 1 "[0-9]{2}:[0-9]{2}:[0-9]{2}$" 10
minute=$(screen_row 1 | grep -Eo '[0-9]{2}:[0-9]{2}:[0-9]{2}$' | cut -c4-5)
# The first record sets the clock (local = UTC - 8) to four seconds before
# the target minute; then the receiver says nothing more.
utc=$(printf '18%02d56' "$((10#$minute))")
send_gll "$utc"
send_zda "$utc"
wait_for_bytes HUSH.000 "4823.517 -12327.864 "
[ ! -e "$WORK/HUSH.001" ] || fail "rotated before the target minute"
wait_for_path "$WORK/HUSH.001" 15
wait_row 2 "HUSH.001" 10
# Still silent: Ctrl+Z ends at once.
send_keys C-z
status=$(wait_for_exit 5)
[ "$status" = 0 ] || fail "exit status $status after Ctrl+Z"
echo "ok"
