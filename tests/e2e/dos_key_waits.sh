#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# FORMAT B: and DISKCOPY A: B: typed at the prompt as a learner does: the request to strike a
# key waits for a key of its own (the Enter that ran the command is not it), and Shift held
# for the capital Y of the yes/no question is not taken as the answer.
source "$(dirname "$0")/lib.sh" "$@"

to_prompt='wait 10
key Esc
wait 0.3
key Down
key Down
key Down
key Down
key Enter
wait 0.5'
for _ in $(seq 15); do to_prompt+=$'\nkey PgDn\nwait 0.3'; done
to_prompt+=$'\nkey Enter\nwait 0.3\nkey Enter\nwait 0.3'

window() { # window N: the practice window's rows of screen block N, trimmed
    block "$1" screen | sed -n 1,8p | cut -c12-55 | sed 's/^ //; s/ *$//'
}
expect_window() { # expect_window N TEXT: some row of the window in screen block N is TEXT
    if ! window "$1" | grep -qxF -- "$2"; then
        echo "FAIL ($last): screen $1 has no window line '$2'"
        window "$1"
        failures=$((failures + 1))
    fi
}
expect_no_window() {
    if window "$1" | grep -qxF -- "$2"; then
        echo "FAIL ($last): screen $1 has window line '$2'"
        failures=$((failures + 1))
    fi
}

run format <<S
$to_prompt
state
type format b:
key Enter
wait 2
screen
key Space
wait 9
screen
key Shift+Y
wait 2
screen
key Space
wait 9
key Shift+N
wait 0.5
screen
S
expect_status 0
expect_line "state module 6 page 18 mode 1 sound 0"
expect_window 1 "and strike any key when ready"
expect_no_window 1 "Formatting..."
expect_window 2 "Formatting...Format complete"
expect_window 3 "Format another (Y/N)? Y"
expect_no_window 3 "Formatting..."
expect_window 4 "Format another (Y/N)? N"
expect_window 4 "A>"

run diskcopy <<S
$to_prompt
type diskcopy a: b:
key Enter
wait 2
screen
key Space
wait 20
screen
key Shift+Y
wait 2
screen
S
expect_status 0
expect_window 1 "and strike any key when ready"
expect_no_window 1 "Copying..."
expect_window 3 "Copy another (Y/N)? Y"
finish
