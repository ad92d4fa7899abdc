#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Keys pressed where the course does not read them are not typed later into a practice
# line: letters typed on the BASIC lesson's page 4 do not appear at page 5's A> prompt, and
# letters typed while the editing lesson's demonstration types its text do not appear in
# the text once it is done. Keys typed after that are taken as usual.
source "$(dirname "$0")/lib.sh" "$@"

run basic-page5 <<'S'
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
wait 0.3
key PgDn
wait 0.3
key PgDn
wait 0.5
state
type xyz
key PgDn
wait 0.5
state
screen
type basic
key Enter
wait 0.5
state
S
expect_status 0
expect_line "state module 7 page 4 mode 1 sound 0"
expect_line "state module 7 page 5 mode 4 sound 0"
expect_line "state module 7 page 6 mode 4 sound 0"
expect_line "     │A>                                                                    │   "
expect_no_line "     │A>xyz                                                                 │   "

# Page 3 only shows a demonstration; page 4 opens with one and then hands over the editor.
for when in "page3" "page4-demo"; do
    if [ "$when" = page3 ]; then
        early=$'type abc\nkey PgDn'
    else
        early=$'key PgDn\nwait 1\ntype abc'
    fi
    run "editing-$when" <<S
wait 10
key Esc
wait 0.3
key Down
key Down
key Down
key Enter
wait 0.5
key PgDn
wait 0.3
key PgDn
wait 1
$early
wait 25
state
screen
type ok
wait 0.5
screen
S
    expect_status 0
    expect_line "state module 5 page 4 mode 8 sound 0"
    if block 1 screen | grep -q '│ abc'; then
        echo "FAIL ($last): keys typed before the editor was handed over appear in the text"
        failures=$((failures + 1))
    fi
    if ! block 2 screen | grep -q '│ ok '; then
        echo "FAIL ($last): the keys typed afterwards are not in the text"
        failures=$((failures + 1))
    fi
done
finish
