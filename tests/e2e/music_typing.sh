#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Typing to the beat: with the march playing, every key typed at ten a second reaches the
# editor, the print command takes them all, and a page key acts within one timer tick.
source "$(dirname "$0")/lib.sh" "$@"

first="alpha bravo charlie delta echo foxtrot golf hotel india juliet"
second="kilo lima mike november oscar papa quebec romeo sierra tango un"
script() {
    echo "wait 10"
    echo "key Esc"
    echo "wait 0.3"
    echo "key Down"
    echo "key Down"
    echo "key Down"
    echo "key Enter"
    echo "wait 0.5"
    for _ in $(seq 2 24); do
        echo "key PgDn"
        echo "wait 0.1"
    done
    echo "wait 20"
    echo "state"
    echo "key F6"
    echo "type $first"
    echo "key Enter"
    echo "type $second"
    echo "key F5"
    echo "wait 3"
    echo "printer"
    echo "sounds"
    echo "type whiskey xray yankee"
    echo "key PgDn"
    echo "state"
}
run beat < <(script)
expect_status 0
expect_line "state module 5 page 24 mode 8 sound 0"
# 62 + Enter + 63 characters typed, every one printed.
printed=$(block 1 printer | sed "s/ *$//")
grep -qxF "$first" <<<"$printed" || { echo "FAIL: first line not printed whole"; failures=$((failures + 1)); }
grep -qxF "$second" <<<"$printed" || { echo "FAIL: second line not printed whole"; failures=$((failures + 1)); }
block 1 sounds | grep -q '^music L8 DDGGGGA' || { echo "FAIL: the march did not play"; failures=$((failures + 1)); }
# Pressed right behind the typing: the page changes before the 0.05 s of the key are over.
expect_line "state module 5 page 25 mode 8 sound 0"
finish
