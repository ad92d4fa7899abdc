#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The printer lesson from the menu: the demonstration, the printed pages on paper that runs on,
# a page key during printing, and the screen print of page 9 on Shift+PrtSc.
source "$(dirname "$0")/lib.sh" "$@"

printer_script() {
    echo "wait 12"
    echo "key Esc"; echo "wait 0.5"; echo "key Down"; echo "key Down"; echo "key Enter"
    echo "wait 0.5"; echo "state"; echo "png $OUT/printer-page01.png"
    echo "key PgDn"; echo "wait 1.5"; echo "png $OUT/printer-page02-printing.png"
    echo "wait 14"; echo "state"; echo "png $OUT/printer-page02.png"
    for page in 3 4 5 6 7 8; do
        echo "key PgDn"; echo "wait 9"; echo "state"; echo "png $OUT/printer-page0$page.png"
    done
    echo "key PgDn"; echo "wait 9"; echo "state"; echo "png $OUT/printer-page09.png"
    echo "printer"
    echo "key Shift+KPStar"; echo "wait 0.5"; echo "printer"
    echo "key Ctrl+P"; echo "wait 0.5"; echo "printer"
    # A page key while a page prints stops the line, runs the paper out and turns the page.
    echo "key PgUp"; echo "wait 2"; echo "key PgUp"; echo "wait 3"; echo "state"
    echo "png $OUT/printer-interrupted.png"
    echo "key PgDn"; echo "wait 9"; echo "key PgDn"; echo "wait 9"; echo "key PgDn"; echo "wait 1"; echo "state"
}
run printer < <(printer_script)
expect_status 0
[ "$(block 1 state)" = "state module 4 page 1 mode 1 sound 0" ] || { echo "FAIL: $(block 1 state)"; failures=$((failures + 1)); }
for i in 2 3 4 5 6 7 8; do
    page=$i
    [ "$(block $i state)" = "state module 4 page $page mode 1 sound 0" ] || { echo "FAIL: page $page: $(block $i state)"; failures=$((failures + 1)); }
done
# Nothing is printed before the request; then the page's lines, double spaced.
[ -z "$(block 1 printer | tr -d '[:space:]')" ] || { echo "FAIL: printed without a request"; failures=$((failures + 1)); }
block 2 printer | grep -q "YOUR TURN: PRINT THE SCREEN" || { echo "FAIL: no screen print"; block 2 printer; failures=$((failures + 1)); }
# Page 9 waits for the print request in mode 5; once printed, it prints no more.
[ "$(block 9 state)" = "state module 4 page 9 mode 5 sound 0" ] || { echo "FAIL: page 9: $(block 9 state)"; failures=$((failures + 1)); }
block 2 printer | grep -q "PgDn: next lesson." || { echo "FAIL: screen print cut short"; failures=$((failures + 1)); }
[ -z "$(block 3 printer | tr -d '[:space:]')" ] || { echo "FAIL: printed twice"; failures=$((failures + 1)); }
[ "$(block 10 state)" = "state module 4 page 7 mode 1 sound 0" ] || { echo "FAIL: interrupted: $(block 10 state)"; failures=$((failures + 1)); }
[ "$(block 11 state | cut -d' ' -f1-5)" = "state module 5 page 1" ] || { echo "FAIL: on to module 5: $(block 11 state)"; failures=$((failures + 1)); }
finish
