#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The keyboard lesson from the menu, page by page: the lit key groups, the Caps Lock and Num
# Lock pages, and the free practice with its time-out to page 15.
source "$(dirname "$0")/lib.sh" "$@"

keyboard_script() {
    echo "wait 12"
    echo "key Esc"
    echo "wait 0.5"
    echo "key Down"
    echo "key Enter"
    echo "wait 0.5"
    echo "state"
    echo "png $OUT/keyboard-page01.png"
    for page in 02 03 04; do
        echo "key PgDn"; echo "wait 0.5"; echo "state"; echo "png $OUT/keyboard-page$page.png"
    done
    # Page 5: Caps Lock. Every key is a key here, so PgDn acts only when pressed twice.
    echo "key PgDn"; echo "wait 0.5"; echo "png $OUT/keyboard-page05-off.png"
    echo "key CapsLock"; echo "wait 0.5"; echo "screen"; echo "png $OUT/keyboard-page05-on.png"
    echo "key CapsLock"; echo "wait 0.5"
    echo "key PgDn"; echo "wait 0.3"; echo "state"
    echo "key PgDn"; echo "wait 0.5"; echo "state"; echo "png $OUT/keyboard-page06.png"
    echo "key PgDn"; echo "wait 0.5"; echo "png $OUT/keyboard-page07.png"
    echo "key PgDn"; echo "wait 0.5"; echo "key NumLock"; echo "wait 0.5"
    echo "png $OUT/keyboard-page08.png"; echo "key NumLock"; echo "wait 0.3"
    echo "key PgDn"; echo "key PgDn"; echo "wait 0.5"; echo "state"; echo "png $OUT/keyboard-page09.png"
    for page in 10 12 13; do
        echo "key PgDn"; echo "wait 0.5"; echo "state"; echo "png $OUT/keyboard-page$page.png"
    done
    echo "key PgDn"; echo "wait 0.5"; echo "state"; echo "png $OUT/keyboard-page14.png"
    echo "key A"; echo "wait 0.2"; echo "png $OUT/keyboard-key-a.png"
    echo "key Up"; echo "wait 0.2"; echo "png $OUT/keyboard-key-up.png"
    echo "key LShift"; echo "wait 0.2"; echo "screen"; echo "png $OUT/keyboard-key-shift.png"
    echo "wait 16"; echo "state"; echo "png $OUT/keyboard-page15.png"
    echo "key PgDn"; echo "key PgDn"; echo "wait 0.5"; echo "state"
}
run keyboard < <(keyboard_script)
expect_status 0
[ "$(block 1 state)" = "state module 3 page 1 mode 1 sound 0" ] || { echo "FAIL: $(block 1 state)"; failures=$((failures + 1)); }
[ "$(block 4 state)" = "state module 3 page 4 mode 1 sound 0" ] || { echo "FAIL: $(block 4 state)"; failures=$((failures + 1)); }
# One PgDn on the Caps Lock page is only a key; the second one turns the page.
[ "$(block 5 state)" = "state module 3 page 5 mode 2 sound 0" ] || { echo "FAIL: $(block 5 state)"; failures=$((failures + 1)); }
[ "$(block 6 state)" = "state module 3 page 6 mode 1 sound 0" ] || { echo "FAIL: $(block 6 state)"; failures=$((failures + 1)); }
[ "$(block 7 state)" = "state module 3 page 9 mode 1 sound 0" ] || { echo "FAIL: $(block 7 state)"; failures=$((failures + 1)); }
# Page 11 is never shown: page 10 leads to 12.
[ "$(block 9 state)" = "state module 3 page 12 mode 1 sound 0" ] || { echo "FAIL: $(block 9 state)"; failures=$((failures + 1)); }
[ "$(block 11 state)" = "state module 3 page 14 mode 2 sound 0" ] || { echo "FAIL: $(block 11 state)"; failures=$((failures + 1)); }
[ "$(block 12 state)" = "state module 3 page 15 mode 2 sound 0" ] || { echo "FAIL: $(block 12 state)"; failures=$((failures + 1)); }
[ "$(block 13 state)" = "state module 4 page 1 mode 1 sound 0" ] || { echo "FAIL: $(block 13 state)"; failures=$((failures + 1)); }
block 1 screen | head -1 | grep -q "Caps Lock is ON" || { echo "FAIL: Caps Lock on text"; failures=$((failures + 1)); }
block 2 screen | grep -q "Shift" || { echo "FAIL: Shift description"; failures=$((failures + 1)); }
# A terminal that does not pass Caps Lock on has a stand-in, and the page names it.
block 1 screen | grep -q "press Ctrl+\] and then c" || { echo "FAIL: no stand-in for Caps Lock"; failures=$((failures + 1)); }
finish
