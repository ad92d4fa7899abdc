#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# An explanation on a BASIC practice page says what the page keys do next, and stays true
# after LLIST: on the LLIST page, a wrong LOAD brings up "Type mismatch" with its
# explanation; the first PgDn then shows the page's lesson again. After the same wrong LOAD
# and then LLIST, the explanation stays on screen and PgDn turns the page, as the
# explanation's last line says. Both editions.
source "$(dirname "$0")/lib.sh" "$@"
export LC_ALL=C.UTF-8

to_llist_page='wait 10
key Esc
wait 0.3
key Down
key Down
key Down
key Down
key Down
key Enter
wait 0.5'
for _ in $(seq 9); do to_llist_page+=$'\nkey PgDn\nwait 0.3'; done

script="$to_llist_page
state
type load clock
key Enter
wait 0.3
key PgDn
wait 0.3
state
type load clock
key Enter
wait 0.3
type llist
key Enter
wait 0.5
screen
key PgDn
wait 0.3
state"

# check EDITION TITLE TURN: the explanation TITLE still shows after LLIST, and its line on
# the page keys says TURN, that after LLIST they turn the page
check() {
    local lesson
    [ "$(block 1 state)" = "state module 7 page 10 mode 4 sound 0" ] ||
        { echo "FAIL ($1): not on the LLIST page: $(block 1 state)"; failures=$((failures + 1)); return; }
    [ "$(block 2 state)" = "state module 7 page 10 mode 4 sound 0" ] ||
        { echo "FAIL ($1): PgDn after the explanation did not bring the page back: $(block 2 state)"; failures=$((failures + 1)); }
    lesson=$(block 1 screen | sed -n 2,11p)
    grep -qF -- "$2" <<<"$lesson" ||
        { echo "FAIL ($1): the explanation '$2' is not on screen after LLIST"; failures=$((failures + 1)); }
    grep -qF -- "$3" <<<"$lesson" ||
        { echo "FAIL ($1): the explanation on screen after LLIST does not say '$3'"; failures=$((failures + 1)); }
    [ "$(block 3 state)" = "state module 7 page 11 mode 4 sound 0" ] ||
        { echo "FAIL ($1): PgDn after LLIST did not turn the page: $(block 3 state)"; failures=$((failures + 1)); }
}

run llist-us <<<"$script"
expect_status 0
check us "Type mismatch" "after an LLIST they turn the page"

us_data=$DATA
DATA="$(dirname "$us_data")/de"
if [ -d "$DATA" ]; then
    run llist-de --edition de <<<"$script"
    expect_status 0
    check de "Type mismatch" "nach einem LLIST blättern sie um"
fi
DATA=$us_data
finish
