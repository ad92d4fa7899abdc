#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The endless CLOCK run on module 7 page 12 stops at the break key whenever the learner
# presses it while the clock runs: at once after F2 as well as after the page has changed
# its text, with Ctrl+Break and with Ctrl+C.
source "$(dirname "$0")/lib.sh" "$@"

to_page12='wait 10
key Esc
wait 0.3
key Down
key Down
key Down
key Down
key Down
key Enter
wait 0.5'
for _ in $(seq 11); do to_page12+=$'\nkey PgDn\nwait 0.3'; done

for case in "Ctrl+Break 1" "Ctrl+C 1" "Ctrl+Break 6" "Ctrl+C 6"; do
    set -- $case
    name="break-${1/+/-}-$2"
    run "$name" <<S
$to_page12
state
key F2
wait $2
key $1
wait 0.5
screen
S
    expect_status 0
    expect_line "state module 7 page 12 mode 4 sound 0"
    expect_line "     │^C                                                                    │   "
    expect_line "     │Break in 30                                                           │   "
done
finish
