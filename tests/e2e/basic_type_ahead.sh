#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Keys pressed while BASIC answers (here the CLOCK run) are not typed into the next line.
source "$(dirname "$0")/lib.sh" "$@"

run clock_run <<'S'
wait 10
key Esc
wait 0.3
key Down
key Down
key Down
key Down
key Down
key Enter
wait 0.5
key PgDn
wait 4
key PgDn
wait 4
key PgDn
wait 0.3
key PgDn
wait 0.3
type basic
key Enter
wait 0.3
key PgDn
wait 0.3
key PgDn
wait 0.3
key PgDn
wait 0.3
state
key F2
wait 3
type LIST
key Enter
wait 25
state
screen
key PgDn
wait 0.5
state
screen
S
expect_status 0
expect_line "state module 7 page 9 mode 4 sound 0"
expect_line "state module 7 page 10 mode 4 sound 0"
block 2 screen | grep -q "│Ok  " || { echo "FAIL: the run did not end with Ok"; failures=$((failures + 1)); }
if block 2 screen | grep -q "│LIST \|│10 CLS"; then
    echo "FAIL: the keys typed during the run were answered on page 10"
    block 2 screen
    failures=$((failures + 1))
fi
finish
