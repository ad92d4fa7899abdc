#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Keys pressed on a lesson page, where they do nothing, are not taken by the course menu
# opened afterwards: an Enter does not choose a lesson before the menu is seen, and an
# arrow does not move the bar.
source "$(dirname "$0")/lib.sh" "$@"

# Module 2, page 2 waits for a page key; the keys before Esc are the learner's guesses.
for case in "Enter" "Down" "Up Enter" "KP2 KP2 Enter"; do
    name="ahead-${case// /-}"
    keys=""
    for k in $case; do keys+=$'\n'"key $k"; done
    run "$name" <<S
wait 10
key PgDn
wait 0.5
key PgDn
wait 0.5
key PgDn
wait 0.5
state$keys
wait 0.5
key Esc
wait 0.5
state
key Enter
wait 0.5
state
S
    expect_status 0
    expect_line "state module 2 page 2 mode 1 sound 0"
    # The menu waits (mode 7) on module 2's menu page, and Enter then starts the item it
    # opened on: the next lesson, module 3.
    expect_line "state module 2 page 9 mode 7 sound 0"
    expect_line "state module 3 page 1 mode 1 sound 0"
done
finish
