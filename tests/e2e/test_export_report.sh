#!/usr/bin/env bash
# The survey report: a recording whose fix goes between RTK fixed, float and GPS, with a
# tag, an unplugged receiver and a second tag after the recovery, made into an HTML report
# that headless Chromium opens without a console message or a request for anything outside
# the file, with every section, both tag rows and the fix kinds' shares; the same report
# printed to PDF, its first page kept as a PNG (with the screenshot) in FIXLOG_ARTEFACTS.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_continuity.sh"
source "$(dirname "$0")/lib_network.sh"

: "${FIXLOG_EXPORT:?FIXLOG_EXPORT must name the built fixlog-export}"
ARTEFACTS=${FIXLOG_ARTEFACTS:-$WORK/artefacts}/report
mkdir -p "$ARTEFACTS"
check() { python3 "$(dirname "$0")/report_check.py" "$@"; }

# The checker itself catches a page that fetches something (here from a loopback port
# nothing listens on) and one that logs to the console.
printf '<!DOCTYPE html><title>x</title><img src="http://127.0.0.1:9/x.png">' >"$WORK/fetch.html"
check "$WORK/fetch.html" "$WORK/fetch.png" --expect-failure 2>/dev/null ||
  fail "the checker did not catch a page's request"
printf '<!DOCTYPE html><title>x</title><script>console.error("x")</script>' >"$WORK/log.html"
check "$WORK/log.html" "$WORK/log.png" --expect-failure 2>/dev/null ||
  fail "the checker did not catch a console message"

# Eight fixed epochs, four float, two GPS, over and over; GST's sigmas with each.
qualities=4,4,4,4,4,4,4,4,5,5,5,5,1,1
make_sim_log "$WORK/before.nmea" 400 --quality "$qualities" --gst --start 10:00:00 \
  --date 2026-12-23
make_sim_log "$WORK/after.nmea" 400 --quality "$qualities" --gst --start 10:01:00 \
  --date 2026-12-23 --lat 48.393 --lon -123.462
write_continuity_cfg 0 Y
write_dev
start_replay "$WORK/before.nmea"
start_terminal
run_fixlog
answer_questions 1 survey Y "Dam survey"
wait_for_lines SURVEY.000 20 30
send_text "PEG 1"
send_keys Enter
wait_for_file SURVEY.000 ' PEG 1.$' 20
lines=$(grep -c $'\r$' "$WORK/SURVEY.000")
wait_for_lines SURVEY.000 $((lines + 10)) 30
unplug
wait_for "Attempting data recovery" 20
start_replay "$WORK/after.nmea"
wait_for " \*\*\* Warning: Data Error \*\*\*" 30
files=("$WORK"/SURVEY.[0-9][0-9][0-9])
resumed=${files[-1]##*/}
[ "$resumed" != SURVEY.000 ] || fail "recording did not move on to a new file"
wait_for_lines "$resumed" 20 30
send_text "PEG 2"
send_keys Enter
wait_for_file "$resumed" ' PEG 2.$' 20
lines=$(grep -c $'\r$' "$WORK/$resumed")
wait_for_lines "$resumed" $((lines + 10)) 30
send_keys C-z
[ "$(wait_for_exit 15)" = 0 ] || fail "exit status after Ctrl+Z"
grep -q "^[^ ]* [^ ]* back recording again in $resumed" "$WORK/FIXLOG.LOG" ||
  fail "the event log does not say recording came back: $(cat "$WORK/FIXLOG.LOG")"

"$FIXLOG_EXPORT" --format html --date 2026-12-23 -o "$WORK/report.html" "$WORK"/SURVEY.* \
  2>"$WORK/export.err" || fail "fixlog-export html: $(cat "$WORK/export.err")"
grep -q 'Content-Security-Policy" content="default-src .none.' "$WORK/report.html" ||
  fail "the report does not forbid fetches"
check "$WORK/report.html" "$ARTEFACTS/report.png" --tags "PEG 1,PEG 2" \
  --kinds fixed,float,gps --outages 1 >"$WORK/check.out" ||
  fail "the report as Chromium shows it: $(cat "$WORK/check.out")"

# The print's temporary directory in the work directory: this test's browser is told apart.
mkdir "$WORK/tmp"
TMPDIR=$WORK/tmp "$FIXLOG_EXPORT" --format pdf --date 2026-12-23 -o "$WORK/report.pdf" \
  "$WORK"/SURVEY.* 2>"$WORK/export.err" || fail "fixlog-export pdf: $(cat "$WORK/export.err")"
pdftoppm -png -r 70 -f 1 -l 1 -singlefile "$WORK/report.pdf" "$ARTEFACTS/report-page1" ||
  fail "pdftoppm could not render the PDF's first page"
[ -s "$ARTEFACTS/report-page1.png" ] || fail "no PNG of the PDF's first page"
pdftotext -f 1 -l 1 "$WORK/report.pdf" - | grep -q "Dam survey" ||
  fail "the PDF's first page does not carry the survey's header"
# No browser left behind, and its temporary directory removed.
no_browser() { ! pgrep -f "user-data-dir=$WORK/tmp/" >/dev/null; }
wait_until 10 "a browser of the PDF print is still running" no_browser
[ -z "$(ls -A "$WORK/tmp")" ] || fail "the print left $(ls "$WORK/tmp") behind"

# Without a browser, --format pdf says what is missing.
if PATH=/nonexistent "$FIXLOG_EXPORT" --format pdf --date 2026-12-23 -o "$WORK/none.pdf" \
  "$WORK"/SURVEY.* 2>"$WORK/export.err"; then
  fail "--format pdf succeeded without a browser"
fi
grep -q "no Chromium to print the PDF with" "$WORK/export.err" ||
  fail "no clear message without a browser: $(cat "$WORK/export.err")"
echo "ok ($(cat "$WORK/check.out"); artefacts in $ARTEFACTS)"
