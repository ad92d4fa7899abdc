#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Module 6, the practice DOS: every page from the menu, the animations stopping at a page
# key, the Ctrl+Alt+Del page, the DATE and TIME pages, the prompt with its commands, the
# first page key after an error, and coming back from module 7 onto page 23.
source "$(dirname "$0")/lib.sh" "$@"

check() { # check N CMD WANT: block N of CMD is exactly WANT
    local got
    got=$(block "$1" "$2")
    if [ "$got" != "$3" ]; then
        echo "FAIL ($last): $2 block $1 is '$got', expected '$3'"
        failures=$((failures + 1))
    fi
}
expect_screen_line() { # expect_screen_line N TEXT: some row of screen block N starts with TEXT
    if ! block "$1" screen | grep -qF -- "$2"; then
        echo "FAIL ($last): screen block $1 has no '$2'"
        failures=$((failures + 1))
    fi
}

# Into module 6 from the menu (item 5), then every page with its picture.
enter='wait 10
key Esc
wait 0.3
key Down
key Down
key Down
key Down
key Enter
wait 0.5'

run pages <<S
$enter
state
png $OUT/page01.png
key PgDn
wait 0.3
png $OUT/page02.png
key PgDn
wait 0.3
png $OUT/page03.png
key PgDn
wait 0.3
png $OUT/page04.png
key PgDn
wait 0.3
png $OUT/page05.png
key PgDn
wait 0.3
png $OUT/page06.png
key PgDn
wait 1.5
png $OUT/page07.png
key PgDn
wait 1.1
state
wait 11
png $OUT/page08.png
key PgDn
wait 1.2
state
png $OUT/page09.png
key PgDn
wait 0.7
state
png $OUT/page10.png
key PgDn
wait 0.7
state
png $OUT/page11.png
key PgUp
wait 0.7
state
key PgDn
wait 0.7
key PgDn
wait 0.7
state
png $OUT/page12.png
key PgDn
wait 0.5
png $OUT/page13.png
key PgDn
wait 0.5
state
png $OUT/page14.png
key PgDn
wait 0.3
png $OUT/page15.png
key Del
wait 0.3
key Ctrl+Del
wait 0.3
state
key Ctrl+Alt+Del
wait 0.3
state
png $OUT/page16.png
type 2-30-85
key Enter
wait 0.3
png $OUT/page16-invalid-date.png
type 12-25-85
key Enter
wait 0.5
state
clock
png $OUT/page17.png
type 24:00
key Enter
wait 0.3
type 14:30
key Enter
wait 0.5
state
clock
png $OUT/page18.png
S
expect_status 0
check 1 state "state module 6 page 1 mode 1 sound 0"
check 2 state "state module 6 page 8 mode 1 sound 0"
check 3 state "state module 6 page 9 mode 1 sound 0"
check 4 state "state module 6 page 10 mode 1 sound 0"
check 5 state "state module 6 page 11 mode 1 sound 0"
check 6 state "state module 6 page 10 mode 1 sound 0"
check 7 state "state module 6 page 12 mode 1 sound 0"
check 8 state "state module 6 page 14 mode 1 sound 0"
check 9 state "state module 6 page 15 mode 1 sound 0"
check 10 state "state module 6 page 16 mode 7 sound 0"
check 11 state "state module 6 page 17 mode 7 sound 0"
check 12 state "state module 6 page 18 mode 1 sound 0"
# DATE keeps the time of day; TIME sets it (give or take the seconds the page took).
grep -q '^clock 1985-12-25 09:00:[0-5][0-9]$' "$last" || { echo "FAIL: DATE did not set 12-25-85"; failures=$((failures + 1)); }
grep -q '^clock 1985-12-25 14:30:0[0-2]$' "$last" || { echo "FAIL: TIME did not set 14:30"; failures=$((failures + 1)); }

# The prompt pages: commands, the error rule, every page to 23, module 7 and back.
skip_to_prompt="$enter"
for _ in $(seq 15); do skip_to_prompt+=$'\nkey PgDn\nwait 0.3'; done
skip_to_prompt+=$'\nkey Enter\nwait 0.3\nkey Enter\nwait 0.3'

run prompt <<S
$skip_to_prompt
state
type dir
key Enter
wait 0.3
screen
png $OUT/dir.png
type zorble
key Enter
wait 0.3
png $OUT/bad-command.png
key PgDn
wait 0.3
state
key PgDn
wait 0.3
state
png $OUT/page19.png
type copy a:*.* b:
key Enter
wait 5
png $OUT/copy-sliding.png
wait 6
screen
png $OUT/copy-done.png
key PgDn
wait 0.3
png $OUT/page20.png
type copy letter a:note
key Enter
wait 6
png $OUT/copy-same-diskette.png
wait 5
type copy a:*.* a:x.*
key Enter
wait 14
png $OUT/copy-no-space.png
key PgDn
wait 0.3
key PgDn
wait 0.3
state
png $OUT/page21.png
type format b:
key Enter
wait 0.5
png $OUT/format-insert.png
key Space
wait 3
png $OUT/format-sweep.png
wait 6
type n
wait 0.3
png $OUT/format-done.png
type format a:
key Enter
wait 0.3
png $OUT/format-a.png
key PgDn
wait 0.3
key PgDn
wait 0.3
state
png $OUT/page22.png
type diskcopy a: b:
key Enter
wait 0.5
png $OUT/diskcopy-insert.png
key Space
wait 20
png $OUT/diskcopy-again.png
type n
wait 0.3
png $OUT/diskcopy-done.png
key PgDn
wait 0.3
state
png $OUT/page23.png
type dir b:
key Enter
wait 0.3
screen
key PgDn
wait 0.5
state
key PgUp
wait 0.5
state
screen
png $OUT/page23-back.png
S
expect_status 0
check 1 state "state module 6 page 18 mode 1 sound 0"
expect_screen_line 1 "LETTER      1880 12-31-79 12:06p"
expect_screen_line 1 "3 File(s)  4412 bytes free"
check 2 state "state module 6 page 18 mode 1 sound 0"
check 3 state "state module 6 page 19 mode 1 sound 0"
expect_screen_line 2 "3 File(s) copied"
check 4 state "state module 6 page 21 mode 1 sound 0"
check 5 state "state module 6 page 22 mode 1 sound 0"
check 6 state "state module 6 page 23 mode 1 sound 0"
expect_screen_line 3 "BUDGET   2  1974 12-25-79 12:00a"
check 7 state "state module 7 page 1 mode 1 sound 0"
check 8 state "state module 6 page 23 mode 1 sound 0"
# Back on page 23 the window starts again with a prompt on row 1.
block 4 screen | head -1 | grep -q '^            A> ' ||
    { echo "FAIL: page 23 back: $(block 4 screen | head -1)"; failures=$((failures + 1)); }

# What a newcomer tries: PgDn on the DATE page without answering (the question goes, the time
# question takes its row), B: to change drive, REN, DATE at the DIR page (answered, the page
# stays), and paging through the prompt pages without typing (one prompt waits).
window() { # window N: the practice window's rows of screen block N (columns 13 to 55), trimmed
    block "$1" screen | sed -n 1,8p | cut -c13-55 | sed 's/ *$//'
}
run newcomer <<S
$enter
$(for _ in $(seq 15); do printf 'key PgDn\nwait 0.3\n'; done)
key PgDn
wait 0.3
screen
key Enter
wait 0.3
type b:
key Enter
wait 0.3
screen
type ren letter note
key Enter
wait 0.3
screen
type date
key Enter
wait 0.3
type 1-1-80
key Enter
wait 0.5
state
clock
key PgDn
wait 0.3
key PgDn
wait 0.3
key PgDn
wait 0.3
key PgUp
wait 0.3
key PgDn
wait 0.3
state
screen
S
expect_status 0
window 1 | sed -n 2p | grep -q '^Current time is 09:00:[0-9][0-9]$' ||
    { echo "FAIL: the time question is not right under the date: $(window 1 | head -3)"; failures=$((failures + 1)); }
window 1 | grep -q '^Enter new date:' && { echo "FAIL: the unanswered date question stayed"; failures=$((failures + 1)); }
block 2 screen | sed -n 12p | grep -q 'Changing drives' || { echo "FAIL: B: alone is not explained"; block 2 screen | sed -n 12,16p; failures=$((failures + 1)); }
window 2 | grep -q 'Bad command' && { echo "FAIL: B: alone got Bad command"; failures=$((failures + 1)); }
block 3 screen | sed -n 12p | grep -q 'A real DOS command, but not in this practice' || { echo "FAIL: REN is not known"; failures=$((failures + 1)); }
check 1 state "state module 6 page 18 mode 1 sound 0"
block 1 clock | grep -q '^clock 1980-01-01 ' || { echo "FAIL: DATE at the prompt: $(block 1 clock)"; failures=$((failures + 1)); }
# Four page keys, the first only taking REN's explanation back: page 20, one prompt waiting.
check 2 state "state module 6 page 20 mode 1 sound 0"
[ "$(window 4 | grep -c '^A>$')" -eq 1 ] || { echo "FAIL: page keys stacked empty prompts"; window 4; failures=$((failures + 1)); }
finish
