#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The printer lesson with the course's sounds off prints at the same pace as with them on:
# only the clicks go.
source "$(dirname "$0")/lib.sh" "$@"

# page3 FIRST-KEY FIRST-WAIT: page 3 printing, pictured twice while it prints and once after.
# With the sounds on the page key's own sound (one tick) comes first, so the quiet run is
# pictured one tick earlier.
page3() {
    echo "wait 12"
    echo "key Esc"; echo "wait 0.5"; echo "key Down"; echo "key Down"; echo "key Enter"
    echo "wait 0.5"; echo "key PgDn"; echo "wait 16"
    echo "$1"
    echo "state"
    echo "key PgDn"
    echo "wait $2"; echo "screen"
    echo "wait 2"; echo "screen"
    echo "wait 4"; echo "screen"
}
run sounds_on < <(page3 "wait 0.05" 1.555)
expect_line "state module 4 page 2 mode 1 sound 0"
on=$(cat "$last")
run sounds_off < <(page3 "key Ctrl+S" 1.5)
expect_line "state module 4 page 2 mode 1 sound 1"
off=$(cat "$last")
for n in 1 2 3; do
    last=$OUT/sounds_on.out; a=$(block $n screen)
    last=$OUT/sounds_off.out; b=$(block $n screen)
    if [ "$a" != "$b" ]; then
        echo "FAIL: screen $n of page 3 differs with the sounds off"
        diff <(echo "$a") <(echo "$b") | head -20
        failures=$((failures + 1))
    fi
done
# The middle picture is taken while the page still prints.
last=$OUT/sounds_on.out
[ "$(block 2 screen)" != "$(block 3 screen)" ] || { echo "FAIL: page 3 printed within 3.5 s"; failures=$((failures + 1)); }
finish
