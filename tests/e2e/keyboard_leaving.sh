#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Leaving the key practice by any page key gives back the ordinary keys (one press turns a
# page), and going back to page 13 leaves no practice key lit.
source "$(dirname "$0")/lib.sh" "$@"

to_page13() {
    echo "wait 12"; echo "key Esc"; echo "wait 0.5"; echo "key Down"; echo "key Enter"; echo "wait 0.5"
    for _ in 2 3 4; do echo "key PgDn"; echo "wait 0.5"; done
    echo "key PgDn"; echo "wait 0.5"; echo "key PgDn"; echo "key PgDn"; echo "wait 0.5" # page 5, 6
    echo "key PgDn"; echo "wait 0.5"; echo "key PgDn"; echo "wait 0.5"                 # 7, 8
    echo "key PgDn"; echo "key PgDn"; echo "wait 0.5"                                   # 9
    for _ in 10 12 13; do echo "key PgDn"; echo "wait 0.5"; done
}

run module_start < <(
    to_page13
    echo "key PgDn"; echo "wait 0.5"; echo "state"
    echo "key A"; echo "wait 0.3"
    # Ctrl held, PgUp pressed twice: the practice turns the pair into its action.
    echo "down Ctrl"; echo "key PgUp"; echo "key PgUp"; echo "up Ctrl"; echo "wait 0.5"; echo "state"
    for _ in 2 3 4; do echo "key PgDn"; echo "wait 0.5"; echo "state"; done
)
expect_status 0
expect_line "state module 3 page 14 mode 2 sound 0"
expect_line "state module 3 page 1 mode 1 sound 0"
expect_line "state module 3 page 2 mode 1 sound 0"
expect_line "state module 3 page 4 mode 1 sound 0"

run back_to_13 < <(
    to_page13
    echo "state"; echo "attrs"; echo "png $OUT/page13-forward.png"
    echo "key PgDn"; echo "wait 0.5"
    for k in A S D; do echo "key $k"; echo "wait 0.3"; done
    echo "key PgUp"; echo "key PgUp"; echo "wait 0.5"
    echo "state"; echo "attrs"; echo "png $OUT/page13-back.png"
)
expect_status 0
expect_line "state module 3 page 13 mode 1 sound 0"
[ "$(block 1 state)" = "$(block 2 state)" ] || { echo "FAIL: not back on page 13: $(block 2 state)"; failures=$((failures + 1)); }
if [ "$(block 1 attrs | sed -n 2,15p)" != "$(block 2 attrs | sed -n 2,15p)" ]; then
    echo "FAIL: the keyboard picture on page 13 differs after the practice"
    diff <(block 1 attrs | sed -n 2,15p) <(block 2 attrs | sed -n 2,15p) | head -8
    failures=$((failures + 1))
fi
finish
