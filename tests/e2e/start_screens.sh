#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The start screens, the timed opening pages turning by themselves with the next-page tone,
# and a page key pressed during the start screens being thrown away.
source "$(dirname "$0")/lib.sh" "$@"

run timed <<'S'
wait 0.5
state
png start1.png
wait 9.5
state
sounds
png module1-page1.png
wait 24.5
state
sounds
wait 7
state
sounds
wait 14
state
sounds
S
expect_status 0
expect_line "state module 9 page 2 mode 1 sound 0"
expect_line "state module 1 page 1 mode 1 sound 0"
expect_line "state module 1 page 2 mode 1 sound 0"
expect_line "state module 2 page 1 mode 1 sound 0"
expect_line "state module 2 page 2 mode 1 sound 0"
# Each page that turned by itself sounded the next-page tone once, and the start screens none.
[ "$(block 1 sounds)" = "" ] || { echo "FAIL: the start screens made a sound"; failures=$((failures + 1)); }
for n in 2 3 4; do
    [ "$(block $n sounds)" = "tone 75 1" ] || { echo "FAIL: turn $n sounded '$(block $n sounds)'"; failures=$((failures + 1)); }
done

run key_during_start <<'S'
wait 3
key PgDn
wait 7
state
S
expect_line "state module 1 page 1 mode 1 sound 0"

# The welcome screen only greets: the keys of the course are on a page of lesson 1 that waits,
# where the learner can read them at leisure.
run key_table <<'S'
wait 8
screen
wait 2.5
key PgDn
key PgDn
key PgDn
key PgDn
key PgDn
wait 60
state
screen
S
expect_line "state module 2 page 4 mode 1 sound 0"
if block 1 screen | grep -q "Ctrl+Q"; then
    echo "FAIL: the timed welcome screen shows the course keys"
    failures=$((failures + 1))
fi
for k in "PgDn " "PgUp " "Ctrl+PgUp " "Esc " "Ctrl+S " "Ctrl+Q "; do
    block 2 screen | grep -q "^   $k" || { echo "FAIL: the key table of lesson 1 lacks $k"; failures=$((failures + 1)); }
done

run edition_and_menu <<'S'
wait 10
key Esc
wait 0.5
state
png menu-from-module1.png
S
expect_line "state module 1 page 3 mode 7 sound 0"
finish
