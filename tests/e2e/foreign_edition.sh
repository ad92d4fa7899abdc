#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The paths of the foreign edition, on the German course data: the course menu on page 116
# of the keyboard lesson; in the key practice the key beside the left Shift (89) lit in its
# place, the L-shaped Enter, the short left Shift lit with the right one; the date shown and
# typed day first.
source "$(dirname "$0")/lib.sh" "$@"

# attr N ROW COL: the attribute byte (two hex digits) of a cell in attrs block N
attr() {
    block "$1" attrs | sed -n "${2}p" | cut -c$((($3 - 1) * 2 + 1))-$((($3 - 1) * 2 + 2))
}
lit=07 reversed=70 picture=17

# expect_attr N WANT WHAT ROW,COL...: every cell named has attribute WANT in attrs block N
expect_attr() {
    local n=$1 want=$2 what=$3 cell got
    shift 3
    for cell in "$@"; do
        got=$(attr "$n" "${cell%,*}" "${cell#*,}")
        if [ "$got" != "$want" ]; then
            echo "FAIL ($what): cell $cell is $got in attrs block $n, expected $want"
            failures=$((failures + 1))
        fi
    done
}
check() { # check N CMD WANT: block N of CMD is exactly WANT
    local got
    got=$(block "$1" "$2")
    if [ "$got" != "$3" ]; then
        echo "FAIL ($last): $2 block $1 is '$got', expected '$3'"
        failures=$((failures + 1))
    fi
}

# Back to page 13 and into the practice again: the picture is drawn afresh.
fresh='key PgUp
wait 0.1
key PgUp
wait 0.3
key PgDn
wait 0.5'

run keys <<S
wait 12
key Esc
wait 0.5
key Down
key Enter
wait 0.5
state
key Esc
wait 0.5
state
png $OUT/menu-from-keyboard.png
key Up
key Enter
wait 0.5
state
key PgDn
wait 0.3
key PgDn
wait 0.3
key PgDn
wait 0.5
state
attrs
png $OUT/page04-enter.png
key PgDn
wait 0.3
key PgDn
key PgDn
wait 0.3
key PgDn
wait 0.3
key PgDn
wait 0.3
key PgDn
key PgDn
wait 0.3
key PgDn
wait 0.3
key PgDn
wait 0.3
key PgDn
wait 0.3
key PgDn
wait 0.5
state
key Enter
wait 0.2
attrs
png $OUT/enter.png
key LShift
wait 0.2
attrs
png $OUT/left-shift.png
$fresh
key RShift
wait 0.2
attrs
$fresh
down LShift
down RShift
wait 0.2
attrs
png $OUT/both-shifts.png
up RShift
up LShift
$fresh
state
key IntlBackslash
wait 0.2
attrs
screen
png $OUT/key89.png
wait 0.3
attrs
state
S
expect_status 0
check 1 state "state module 3 page 1 mode 1 sound 0"
# The foreign edition's menu page in the keyboard lesson comes after its 89 key pages.
check 2 state "state module 3 page 116 mode 7 sound 0"
check 3 state "state module 3 page 1 mode 1 sound 0"
check 4 state "state module 3 page 4 mode 1 sound 0"
# Page 4 lights the L-shaped Enter (top and foot) and the keypad Enter, not the # key in
# the first edition's Enter.
expect_attr 1 $lit "page 4 Enter" 7,45 9,51 8,48 10,46 11,51 11,48 11,75 15,78
expect_attr 1 $picture "page 4 Enter" 9,43 10,44
check 5 state "state module 3 page 14 mode 2 sound 0"
# Enter in the practice: the L shape and the keypad Enter, not the # key beside it.
expect_attr 2 $lit "Enter" 8,48 11,48 13,77
expect_attr 2 $picture "Enter" 10,44
# Either Shift lights both, and both together: the short left one (not key 89 beside it)
# and the right one. Each on a fresh picture (keys once lit stay lit).
for n in 3 4 5; do
    expect_attr $n $lit "Shift $n" 11,3 13,9 12,5 12,45
    expect_attr $n $picture "Shift $n" 12,10 12,11
done
# Key 89 lights in its own place, between the short left Shift and Y, gets a description,
# and blinks.
expect_attr 6 $lit "key 89" 11,9 11,12 13,9 13,12 12,10
expect_attr 6 $picture "key 89" 12,5 12,14
block 1 screen | sed -n '16,25p' | grep -q '[^ ]' || { echo "FAIL: key 89 has no description"; failures=$((failures + 1)); }
expect_attr 7 $reversed "key 89 blinking" 12,10 12,11
check 6 state "state module 3 page 14 mode 2 sound 0"
check 7 state "state module 3 page 14 mode 2 sound 0"

# The date, day first: shown so, typed so (the month-first answer is refused), then DATE at
# the prompt.
dos='wait 10
key Esc
wait 0.3
key Down
key Down
key Down
key Down
key Enter
wait 0.5'
for _ in $(seq 15); do dos+=$'\nkey PgDn\nwait 0.3'; done
run date <<S
$dos
state
screen
type 12-25-85
key Enter
wait 0.3
clock
type 25-12-85
key Enter
wait 0.5
state
clock
key Enter
wait 0.5
type DATE
key Enter
wait 0.3
type 24-12-1986
key Enter
wait 0.5
clock
png $OUT/date.png
S
expect_status 0
check 1 state "state module 6 page 16 mode 7 sound 0"
block 1 screen | grep -q 'Mo  3.06.1985' || { echo "FAIL: the date is not shown day first, with dots"; block 1 screen | head -5; failures=$((failures + 1)); }
block 1 clock | grep -q '^clock 1985-06-03 ' || { echo "FAIL: 12-25-85 is no day-first date, yet the clock moved: $(block 1 clock)"; failures=$((failures + 1)); }
check 2 state "state module 6 page 17 mode 7 sound 0"
block 2 clock | grep -q '^clock 1985-12-25 ' || { echo "FAIL: 25-12-85 did not set the 25th of December: $(block 2 clock)"; failures=$((failures + 1)); }
block 3 clock | grep -q '^clock 1986-12-24 ' || { echo "FAIL: DATE 24-12-1986: $(block 3 clock)"; failures=$((failures + 1)); }
finish
