#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Keys pressed where the course does not read them are not typed later into a practice
# line: letters typed on the BASIC lesson's page 4 do not appear at page 5's A> prompt, and
# letters typed on the editing lesson's page 3, which reads no keys, do not appear in page
# 4's text. Keys typed while a demonstration types wait for the editor (F6 is not lost),
# except Ctrl+S, which switches the sounds off at once.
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

# Page 3 only shows a demonstration and reads no keys; page 4 opens with one and then hands
# over the editor: what was typed on page 3 is not in page 4's text.
run editing-page3 <<'S'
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
type abc
key PgDn
wait 25
state
screen
type ok
wait 0.5
screen
S
expect_status 0
expect_line "state module 5 page 4 mode 8 sound 0"
if block 1 screen | grep -q '^     │ abc'; then
    echo "FAIL ($last): keys typed on page 3 appear in page 4's text"
    failures=$((failures + 1))
fi
if ! block 2 screen | grep -q '│ ok '; then
    echo "FAIL ($last): the keys typed afterwards are not in the text"
    failures=$((failures + 1))
fi

# Ctrl+S while page 25's demonstration types, with the march playing from page 24: the
# sounds go off at once, and no phrase starts after it.
to_page24='wait 10
key Esc
wait 0.3
key Down
key Down
key Down
key Enter
wait 0.5'
for _ in $(seq 23); do to_page24+=$'\nkey PgDn\nwait 0.3'; done
run editing-sound-off <<S
$to_page24
wait 20
key F6
wait 2
key PgDn
wait 2
sounds
key Ctrl+S
wait 0.2
sounds
wait 10
sounds
state
S
expect_status 0
expect_line "state module 5 page 25 mode 8 sound 1"
[ "$(block 2 sounds)" = "stop" ] || { echo "FAIL ($last): Ctrl+S during the demonstration gave '$(block 2 sounds)', not stop"; failures=$((failures + 1)); }
[ -z "$(block 3 sounds)" ] || { echo "FAIL ($last): sounds after Ctrl+S: $(block 3 sounds)"; failures=$((failures + 1)); }
# F6 pressed while page 24's demonstration still types "Press F6 now ...": the march starts
# once the demonstration is done, the key is not lost.
run editing-f6-early <<S
$to_page24
wait 2
sounds
key F6
wait 25
sounds
state
S
expect_status 0
if ! block 2 sounds | grep -q '^music MB'; then
    echo "FAIL ($last): F6 pressed during the demonstration started no music"
    failures=$((failures + 1))
fi
finish
