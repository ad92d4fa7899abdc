#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Module 7 from the menu, page by page: the animated pages, the DOS prompt, the practice
# pages with their imitated commands, the break key, the ticker, and back from module 8.
source "$(dirname "$0")/lib.sh" "$@"

run basic <<S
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
state
png $OUT/page01.png
key PgDn
wait 4
png $OUT/page02.png
key PgDn
wait 4
png $OUT/page03.png
key PgDn
wait 0.3
png $OUT/page04.png
key PgDn
wait 0.3
type dir
key Enter
wait 0.3
png $OUT/page05.png
screen
type basic
key Enter
wait 0.3
state
png $OUT/page06.png
key F1
key Enter
wait 0.3
screen
key PgDn
wait 0.3
type load "clock
key Enter
wait 0.3
png $OUT/page07.png
key PgDn
wait 0.3
key F1
key Enter
wait 0.3
png $OUT/page08.png
screen
key PgDn
wait 0.3
key F2
wait 8
png $OUT/page09-run.png
wait 20
png $OUT/page09.png
screen
key PgDn
wait 0.3
type LLIST
key Enter
wait 0.3
png $OUT/page10.png
printer
key PgDn
wait 0.3
type 40 GOTO 20
key Enter
type LIST
key Enter
wait 0.3
png $OUT/page11.png
key PgDn
wait 0.3
key F2
wait 6
png $OUT/page12-run.png
key Ctrl+Break
wait 0.3
png $OUT/page12.png
screen
key PgDn
wait 0.3
type SAVE"CLOCK"
key Enter
wait 0.3
png $OUT/page13-wrong.png
state
key PgDn
wait 0.3
state
type SAVE"CLOCK2"
key Enter
wait 0.3
png $OUT/page13.png
key PgDn
wait 5
state
png $OUT/page14.png
key PgDn
wait 0.3
state
key PgUp
wait 3
state
key PgUp
wait 0.3
state
png $OUT/page13-from-14.png
screen
S
expect_status 0
expect_line "state module 7 page 1 mode 1 sound 0"
expect_line "state module 7 page 6 mode 4 sound 0"
expect_line "state module 7 page 13 mode 4 sound 0"
expect_line "state module 7 page 14 mode 1 sound 0"
expect_line "state module 8 page 1 mode 6 sound 0"
# The DOS prompt answers a wrong command and waits after a new prompt.
expect_line "     │A>dir                                                                 │   "
expect_line "     │Bad command or file name                                              │   "
# LIST on page 6 with nothing loaded, then the listing on page 8.
expect_line "     │40 END                                                                │   "
# The CLOCK run ends with Ok on row 21; the endless run with the break on rows 21 and 22.
expect_line "     │Break in 30                                                           │   "
expect_line "10 CLS"
expect_line "40 END"
# After the wrong SAVE the first page key brings page 13 back; the next one moves on.
expect_state() {
    [ "$(block "$1" state)" = "$2" ] || { echo "FAIL: state block $1: $(block "$1" state)"; failures=$((failures + 1)); }
}
expect_state 3 "state module 7 page 13 mode 4 sound 0"
expect_state 4 "state module 7 page 13 mode 4 sound 0"
expect_state 5 "state module 7 page 14 mode 1 sound 0"
expect_state 6 "state module 8 page 1 mode 6 sound 0"
expect_state 7 "state module 7 page 14 mode 1 sound 0"
expect_state 8 "state module 7 page 13 mode 4 sound 0"
# Back on page 13 from page 14: the key line on row 25 and practice from row 15.
last_screen=$(block 6 screen)
echo "$last_screen" | grep -qF "1LIST   2RUN←   3LOAD\"  4SAVE\"  5CONT←" || { echo "FAIL: no key line"; failures=$((failures + 1)); }
for f in page01 page02 page03 page04 page05 page06 page07 page08 page09 page10 page11 page12 page13 page14; do
    [ -s "$OUT/$f.png" ] || { echo "FAIL: no $f.png"; failures=$((failures + 1)); }
done
finish
