#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Damaged course data: a broken component image, or any file that does not match the data's
# checksum list, stops start-up with one line naming the file; in data without a list (made
# by hand) a broken table or text file ends in the course's own stop message, after which
# keys do nothing, and every data error names its file on standard error; damaged data exits
# 1 either way. A 40-column display gets the course's message (exit 0); a bad script exits 2
# naming its line.
source "$(dirname "$0")/lib.sh" "$@"
GOOD=$DATA
damaged() { # damaged NAME: a copy of the data directory in $OUT/NAME
    rm -rf "$OUT/$1"
    cp -r "$GOOD" "$OUT/$1"
    DATA="$OUT/$1"
}
handmade() { # handmade NAME: the same without its checksum list
    damaged "$1"
    rm "$DATA/CHECKSUM.LST"
}

damaged no-image
rm "$DATA/SCOREADU.CIM"
run no_image <<'S'
screen
S
expect_status 1
grep -q "^pcprimer: course data: SCOREADU.CIM: missing" "$OUT/no_image.err" || { echo "FAIL: the error does not name the image as course data"; failures=$((failures + 1)); }
[ ! -s "$OUT/no_image.out" ] || { echo "FAIL: something was drawn before the image error"; failures=$((failures + 1)); }

damaged bad-image
printf 'not an image' >"$DATA/PTSCNMRI.CIM"
run bad_image <<'S'
screen
S
expect_status 1
grep -q "^pcprimer: course data: PTSCNMRI.CIM: " "$OUT/bad_image.err" || { echo "FAIL: the image error is not in the course data form"; cat "$OUT/bad_image.err"; failures=$((failures + 1)); }

# One byte of a text record changed: the checksum list names the file before any screen.
damaged flipped-text
printf 'Q' | dd of="$DATA/C4TEXT.DAT" bs=1 seek=$(($(stat -c %s "$DATA/C4TEXT.DAT") - 10)) conv=notrunc status=none
run flipped_text <<'S'
screen
S
expect_status 1
[ "$(cat "$OUT/flipped_text.err")" = "pcprimer: course data: C4TEXT.DAT: damaged: does not match its checksum in CHECKSUM.LST (in $DATA)" ] ||
    { echo "FAIL: the flipped text byte: $(cat "$OUT/flipped_text.err")"; failures=$((failures + 1)); }
[ ! -s "$OUT/flipped_text.out" ] || { echo "FAIL: something was drawn before the checksum error"; failures=$((failures + 1)); }

# A damaged checksum list is itself named.
damaged bad-list
sed -i 's/^C0TEXT.DAT \([0-9]*\) /C0TEXT.DAT 1\1 /' "$DATA/CHECKSUM.LST"
run bad_list <<'S'
screen
S
expect_status 1
grep -q "^pcprimer: course data: CHECKSUM.LST: bad checksum" "$OUT/bad_list.err" || { echo "FAIL: the damaged list is not named"; cat "$OUT/bad_list.err"; failures=$((failures + 1)); }

# Data without a checksum list runs as before.
handmade no-list
run no_list <<'S'
wait 12
state
S
expect_status 0
expect_line "state module 1 page 1 mode 1 sound 0"
[ ! -s "$OUT/no_list.err" ] || { echo "FAIL: data without a list was refused: $(cat "$OUT/no_list.err")"; failures=$((failures + 1)); }

# Module 1's unit table one byte too long: the stop message when module 1 starts.
handmade oversized-table
head -c 3081 /dev/zero >"$DATA/C0DUTBL.COL"
run oversized_table <<'S'
wait 12
state
screen
key PgDn
key Esc
key Enter
wait 1
screen
state
S
expect_status 1
expect_line "state module 1 page 1 mode 6 sound 0"
[ "$(block 1 screen)" = "$(block 2 screen)" ] || { echo "FAIL: keys changed the stop screen"; failures=$((failures + 1)); }
[ -n "$(block 1 screen | tr -d ' \n')" ] || { echo "FAIL: the stop message is empty"; failures=$((failures + 1)); }
[ "$(cat "$OUT/oversized_table.err")" = "pcprimer: course data: C0DUTBL.COL: larger than its table of 3080 bytes" ] ||
    { echo "FAIL: the table error: $(cat "$OUT/oversized_table.err")"; failures=$((failures + 1)); }

# Without a list, tables that hold what the code cannot draw are damaged data too: random
# start-screen units end the run at once (not minutes of a blank screen), and an emptied page
# table of module 1 gives the stop message when module 1 starts, naming the file.
handmade random-units
awk 'BEGIN { srand(7); for (i = 0; i < 3080; i++) printf "%c", int(rand() * 256) }' </dev/null >"$DATA/C8DUTBL.COL"
[ "$(stat -c %s "$DATA/C8DUTBL.COL")" -eq 3080 ] || { echo "FAIL: awk did not write 3080 bytes"; failures=$((failures + 1)); }
run random_units <<'S'
wait 1
state
S
expect_status 1
grep -q "^pcprimer: course data: C8DUTBL.COL: " "$OUT/random_units.err" ||
    { echo "FAIL: random start-screen units not named: $(cat "$OUT/random_units.err")"; failures=$((failures + 1)); }
expect_no_line "state module 9 page 1 mode 1 sound 0"

handmade empty-pages
: >"$DATA/C0PGTBL.COL"
run empty_pages <<'S'
wait 12
state
screen
S
expect_status 1
expect_line "state module 1 page 1 mode 6 sound 0"
[ -n "$(block 1 screen | tr -d ' \n')" ] || { echo "FAIL: no stop message for the empty page table"; failures=$((failures + 1)); }
grep -q "^pcprimer: course data: C0PGTBL.COL: " "$OUT/empty_pages.err" ||
    { echo "FAIL: the empty page table is not named: $(cat "$OUT/empty_pages.err")"; failures=$((failures + 1)); }

# The start screens' text archive cut short: not even the stop message can be read, so the
# program ends with one line naming the file.
damaged truncated-text
head -c 40 "$GOOD/C8TEXT.DAT" >"$DATA/C8TEXT.DAT"
run truncated_text <<'S'
wait 1
state
screen
S
expect_status 1
[ "$(wc -l <"$OUT/truncated_text.err")" -eq 1 ] && grep -q "C8TEXT.DAT" "$OUT/truncated_text.err" ||
    { echo "FAIL: the error is not one line naming C8TEXT.DAT"; cat "$OUT/truncated_text.err"; failures=$((failures + 1)); }

# A title unit linking back to an earlier one (unit 5 to 1): refused with the stop message,
# and the program still answers (the script runs to its end).
handmade title-link
printf '\x01\x00' | dd of="$DATA/C8DUTBL.COL" bs=1 seek=$(((4 * 7 + 6) * 2)) conv=notrunc status=none
run title_link <<'S'
wait 30
state
screen
S
expect_status 1
expect_line "state module 9 page 1 mode 6 sound 0"
[ -n "$(block 1 screen | tr -d ' \n')" ] || { echo "FAIL: no stop message for the title link"; failures=$((failures + 1)); }
grep -q "^pcprimer: course data: C8DUTBL.COL: .*title unit 5 " "$OUT/title_link.err" ||
    { echo "FAIL: the title link error does not name C8DUTBL.COL"; cat "$OUT/title_link.err"; failures=$((failures + 1)); }

DATA=$GOOD
run display40 --display 40 <<'S'
wait 1
state
screen
S
expect_status 0
expect_line "state module 9 page 1 mode 6 sound 0"
[ -n "$(block 1 screen | tr -d ' \n')" ] || { echo "FAIL: no display message"; failures=$((failures + 1)); }

run bad_script <<'S'
wait 1
key NoSuchKey
S
expect_status 2
grep -q "line 2" "$OUT/bad_script.err" || { echo "FAIL: the error does not name line 2"; failures=$((failures + 1)); }

run unknown_command <<'S'
# a comment

frobnicate
S
expect_status 2
grep -q "line 3" "$OUT/unknown_command.err" || { echo "FAIL: the error does not name line 3"; failures=$((failures + 1)); }
finish
