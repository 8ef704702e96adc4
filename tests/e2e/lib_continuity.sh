# shellcheck shell=bash
# Helpers for the continuity tests (recovery and rotation), sourced after lib.sh.
#
# The receiver replays a log written here, in which every fix k has its own position and
# time, so each line of a data file can be traced back to the fixes it came from and
# compared byte for byte with what the program must have written for them:
#   fix k: GGA, GLL, ZDA; latitude 48 degrees (10 + k/1000) minutes, north;
#   longitude 123 degrees (k mod 60).(37k mod 1000) minutes, west;
#   UTC time LOG_START + k * LOG_STEP seconds.
# Data lines are in degrees and minutes (the "N" answer), local time = UTC + LOG_OFFSET.

LOG_START=${LOG_START:-36000} # 10:00:00 UTC, in seconds of the day
LOG_STEP=${LOG_STEP:-1}
LOG_OFFSET=${LOG_OFFSET:--8}

# The receiver: the log's fixes RECEIVER_RATE a second, each fix sent at once (whole lines:
# a port opened at any moment starts on a line's first byte). About 850 bytes a second fit
# the configured 19200 bits per second; the soak runs its receiver faster.
RECEIVER_RATE=5

# FIXLOG.CFG for these tests: COM1 at 19200, interval mode 0, the given rotation minutes and
# auto recover, sound off unless a third argument says Y, Standard mode, the log's hour offset.
write_continuity_cfg() {
  write_cfg "FIXLOG 3.5" "reserved" "" "reserved" "COM1" "serial port" "" "extra options" \
    "19200" "speed" "0" "interval mode" "$1" "rotation minutes" "$2" "auto recover" \
    "${3:-N}" "sound" "0" "nmea mode" "$LOG_OFFSET" "hour offset"
}

# start_replay LOG: the receiver replaying a log made by make_log.
start_replay() { start_sim --baud 0 --rate "$RECEIVER_RATE" --replay "$1"; }

# make_log FILE FIRST COUNT: the fixes FIRST to FIRST + COUNT - 1 as a replay log, the
# simulator adding the checksums.
make_log() {
  awk -v first="$2" -v count="$3" -v start="$LOG_START" -v step="$LOG_STEP" '
    BEGIN {
      for (k = first; k < first + count; k++) {
        t = (start + k * step) % 86400
        hms = sprintf("%02d%02d%02d.00", int(t / 3600), int(t / 60) % 60, t % 60)
        lat = sprintf("48%02d.%03d", 10 + int(k / 1000), k % 1000)
        lon = sprintf("123%02d.%03d", k % 60, (k * 37) % 1000)
        print "GPGGA," hms "," lat ",N," lon ",W,1,08,0.9,12.3,M,-17.0,M,,"
        print "GPGLL," lat ",N," lon ",W," hms ",A,A"
        print "GPZDA," hms ",23,12,2026,00,00"
      }
    }' | "$FIXLOG_SIM" --feed - --stdout --baud 0 >"$1"
}

# records FILE [SKIP]: one line per complete data line after the first SKIP lines (a header),
# naming the fixes it holds, e.g. "P7 P8 T8" for the positions of fixes 7 and 8 and the time
# of fix 8, "P9 T9:BUOY 7" for a record tagged "BUOY 7". Fails unless every byte of the line is what those fixes give. A last line
# without its line end (a record cut short) is named "partial: ..." and must be a prefix of
# such a line (the program writes a position group whole before it reads again).
records() {
  local file=$WORK/$1 skip=${2:-0}
  [ -f "$file" ] || fail "$1 missing"
  local partial=0
  [ -s "$file" ] && [ "$(tail -c 1 "$file" | od -An -tu1 | tr -d ' ')" != 10 ] && partial=1
  awk -v skip="$skip" -v partial="$partial" -v start="$LOG_START" -v step="$LOG_STEP" \
    -v offset="$LOG_OFFSET" '
    function lat(k) { return sprintf("48%02d.%03d", 10 + int(k / 1000), k % 1000) }
    function lon(k) { return sprintf("123%02d.%03d", k % 60, (k * 37) % 1000) }
    function group(k) { return lat(k) " -" lon(k) " " }
    function localTime(k,   t, h) {
      t = (start + k * step) % 86400
      h = (int(t / 3600) + offset + 24) % 24
      return sprintf("%02d%02d%02d", h, int(t / 60) % 60, t % 60)
    }
    # The fix whose local time is text, or -1.
    function fixOfTime(text,   t, k) {
      t = ((substr(text, 1, 2) - offset + 24) % 24) * 3600 + substr(text, 3, 2) * 60 + substr(text, 5, 2)
      k = ((t - start) % 86400 + 86400) % 86400
      return k % step == 0 ? k / step : -1
    }
    function bad(why) { print "bad line " NR ": " why ": [" $0 "]" | "cat 1>&2"; exit 1 }
    NR <= skip { next }
    {
      last = partial && NR == lines
      line = $0
      if (!last) {
        if (substr(line, length(line)) != "\r") bad("no CR before LF")
        line = substr(line, 1, length(line) - 1)
      }
      names = ""; rebuilt = ""; rest = line
      while (match(rest, /^48[0-9][0-9]\.[0-9][0-9][0-9] /)) {
        k = (substr(rest, 3, 2) - 10) * 1000 + substr(rest, 6, 3)
        names = names " P" k; rebuilt = rebuilt group(k)
        if (substr(rest, 1, 20) != group(k)) bad("position group of fix " k " differs")
        rest = substr(rest, 21)
      }
      if (rest != "") {
        if (last) bad("cut inside a group or after the time")
        time = substr(rest, 1, 6); tag = substr(rest, 8)
        k = fixOfTime(time)
        if (k < 0 || localTime(k) != time) bad("not a time of the log: " time)
        names = names " T" k; rebuilt = rebuilt time
        if (length(rest) > 6) { names = names ":" tag; rebuilt = rebuilt " " tag }
      }
      if (!last && rebuilt != line) bad("does not rebuild")
      print (last ? "partial:" : "") substr(names, 2)
    }
  ' lines="$(awk 'END { print NR }' "$file")" "$file" || fail "$1 holds a line the fixes do not give"
}

# expect_steady FILE NAMES [STEP]: every line of the records list NAMES after the first is
# "Pk Tk" (a tag aside), k STEP (default 1) above the fix of the line before.
expect_steady() {
  awk -v what="$1" -v step="${3:-1}" '
    /^partial:/ { next }
    { sub(/:.*/, "") }
    NR == 1 { n = split($0, f, " "); prev = substr(f[n], 2); next }
    $0 != "P" prev + step " T" prev + step {
      print what ": line " NR " is [" $0 "] after fix " prev | "cat 1>&2"; exit 1
    }
    { prev = prev + step }
  ' <<<"$2" || fail "$1: not one record every ${3:-1} fixes in order"
}

# expect_first FILE NAMES GAP: the first line of the records list is "Pa Pb Tb", b = a + GAP:
# a first time record (of the program, or after a rotation) wrote no time between them.
expect_first() {
  awk -v gap="$3" '{ a = substr($1, 2); exit !($0 == "P" a " P" a + gap " T" a + gap) }' \
    <<<"$(head -1 <<<"$2")" || fail "first line of $1 is [$(head -1 <<<"$2")]"
}

# The last fix named in a records list (the time of its last complete line, a tag aside).
last_fix() { grep -v '^partial:' <<<"$1" | tail -1 | sed 's/.* T//; s/:.*//'; }

# fixlog, started between two readings of the terminal's modes, in a recovery
# wait: its port is missing, so each retry waits longer than the last.
start_in_recovery_wait() {
  write_continuity_cfg 0 Y
  write_dev "$WORK/nowhere"
  run_between_stty
  answer_questions 1 wait N ""
  wait_for "Attempting data recovery in [0-9]+ s" 10
}
