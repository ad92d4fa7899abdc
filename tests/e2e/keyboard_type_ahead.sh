#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Keys pressed on the keyboard lesson's page 13, where they are ordinary keys, are not taken
# by the free practice of page 14 as key numbers: the practice opens with its own text and
# nothing lit, whatever was typed (a letter gave a blank lower half, Enter lit the = key).
source "$(dirname "$0")/lib.sh" "$@"

to_page13='wait 10
key Esc
wait 0.3
key Down
key Enter
wait 1'
for _ in $(seq 13); do to_page13+=$'\nkey PgDn\nwait 0.5'; done

for ahead in "Q" "Enter" "Space" "Q Enter"; do
    keys=""
    for k in $ahead; do keys+=$'\n'"key $k"; done
    run "ahead-${ahead// /-}" <<S
$to_page13
state$keys
key PgDn
wait 1
state
screen
key Q
wait 1
screen
S
    expect_status 0
    expect_line "state module 3 page 13 mode 1 sound 0"
    expect_line "state module 3 page 14 mode 2 sound 0"
    if ! block 1 screen | grep -q "Now press any key you like"; then
        echo "FAIL ($last): page 14 does not show its own text"
        failures=$((failures + 1))
    fi
    if block 1 screen | grep -q "The letter\|The equals key"; then
        echo "FAIL ($last): page 14 describes a key pressed on page 13"
        failures=$((failures + 1))
    fi
    if ! block 2 screen | grep -q "The letter Q"; then
        echo "FAIL ($last): Q pressed on page 14 is not described"
        failures=$((failures + 1))
    fi
done
finish
