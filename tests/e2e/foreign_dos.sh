#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The German DOS lesson from its first page to the last, as a German learner takes it: every
# page as a picture, the date typed with dots (24.12.86, and 1.1.80 at the prompt), the time
# with a dot, DIR with its German entries, a drive change typed alone, REN, the German
# answers of FORMAT, COPY and DISKCOPY, and page keys that leave one prompt in the window.
source "$(dirname "$0")/lib.sh" "$@"

window() { # window N: the practice window's rows of screen block N (columns 13 to 55), trimmed
    block "$1" screen | sed -n 1,8p |
        python3 -c 'import sys; [print(l.rstrip("\n")[12:55].rstrip()) for l in sys.stdin]' 2>/dev/null
}
expect_window() { # expect_window N TEXT: some row of the window in screen block N is TEXT
    if ! window "$1" | grep -qxF -- "$2"; then
        echo "FAIL ($last): screen $1 has no window line '$2'"
        window "$1"
        failures=$((failures + 1))
    fi
}
expect_no_window() { # expect_no_window N TEXT: no row of the window starts with TEXT
    if window "$1" | grep -qF -- "$2"; then
        echo "FAIL ($last): screen $1 has a window line with '$2'"
        failures=$((failures + 1))
    fi
}
expect_lesson() { # expect_lesson N TEXT: the lesson area (rows 12 to 25) of screen N has TEXT
    if ! block "$1" screen | sed -n 12,25p | grep -qF -- "$2"; then
        echo "FAIL ($last): screen $1 has no '$2' in the lesson area"
        block "$1" screen | sed -n 12,25p
        failures=$((failures + 1))
    fi
}
check() { # check N CMD WANT: block N of CMD is exactly WANT
    local got
    got=$(block "$1" "$2")
    if [ "$got" != "$3" ]; then
        echo "FAIL ($last): $2 block $1 is '$got', expected '$3'"
        failures=$((failures + 1))
    fi
}

# Into the lesson from the course menu, then each explanation page in turn.
script='wait 10
key Esc
wait 0.3
key Down
key Down
key Down
key Down
key Enter
wait 0.5'
for page in $(seq -w 1 15); do
    script+=$'\n'"wait 1.5"$'\n'"png $OUT/page$page.png"$'\n'"key PgDn"$'\n'"wait 0.3"
    [ "$page" = 08 ] && script+=$'\n'"wait 1"
done
# Page 15 also turned at its page key; now pages 16 and 17: the date and the time.
run lesson <<S
$script
state
screen
png $OUT/page16.png
type 24.12.86
key Enter
wait 0.5
state
clock
screen
png $OUT/page17.png
type 14.30
key Enter
wait 0.5
state
clock
screen
png $OUT/page18.png
type dir
key Enter
wait 0.3
screen
png $OUT/dir.png
type b:
key Enter
wait 0.3
screen
png $OUT/drive-b.png
type ren brief notiz
key Enter
wait 0.3
screen
type zorble
key Enter
wait 0.3
screen
png $OUT/bad-command.png
type date
key Enter
wait 0.3
type 1.1.80
key Enter
wait 0.5
state
clock
screen
png $OUT/date-at-prompt.png
type copy brief
key Enter
wait 0.3
type copy
key Enter
wait 0.3
screen
png $OUT/copy-answers.png
key PgDn
wait 0.3
key PgDn
wait 0.3
state
png $OUT/page19.png
key PgDn
wait 0.3
png $OUT/page20.png
key PgDn
wait 0.3
png $OUT/page21.png
key PgUp
wait 0.3
key PgDn
wait 0.3
state
screen
type format b:
key Enter
wait 0.5
screen
png $OUT/format-insert.png
key Space
wait 9
screen
png $OUT/format-again.png
type n
wait 0.3
key PgDn
wait 0.3
state
png $OUT/page22.png
type diskcopy a: b:
key Enter
wait 0.5
screen
key Space
wait 20
type n
wait 0.3
key PgDn
wait 0.3
state
png $OUT/page23.png
type dir b:
key Enter
wait 0.3
screen
png $OUT/dir-b.png
key PgDn
wait 0.5
state
S
expect_status 0
check 1 state "state module 6 page 16 mode 7 sound 0"
expect_window 1 "Aktuelles Datum ist Mo  3.06.1985"
expect_window 1 "Neues Datum eingeben (TT.MM.JJ):"
check 2 state "state module 6 page 17 mode 7 sound 0"
block 1 clock | grep -q '^clock 1986-12-24 ' || { echo "FAIL: 24.12.86 did not set the date: $(block 1 clock)"; failures=$((failures + 1)); }
expect_window 2 "Neues Datum eingeben (TT.MM.JJ): 24.12.86"
window 2 | grep -q '^Aktuelle Uhrzeit ist  9\.00\.[0-5][0-9]$' || { echo "FAIL: the time is not shown the German way"; window 2; failures=$((failures + 1)); }
check 3 state "state module 6 page 18 mode 1 sound 0"
block 2 clock | grep -q '^clock 1986-12-24 14:30:0[0-2]$' || { echo "FAIL: TIME 14.30: $(block 2 clock)"; failures=$((failures + 1)); }
# DIR: the German entries, day first with a 24-hour time, in the US layout.
expect_window 4 "BRIEF       1880 31.12.84  12.06"
expect_window 4 "KASSE    1  1974 25.12.84   0.00"
expect_window 4 "KASSE    2  1974 25.12.84   0.00"
expect_window 4 "       3 Datei(en)  4412 Byte frei"
expect_window 4 " Datenträger in Laufwerk A ohne Bezeichnung"
expect_lesson 4 "winzig"
# B: alone: explained, not "not found".
expect_lesson 5 "Das Laufwerk wechseln"
expect_no_window 5 "Befehl oder Dateiname"
expect_lesson 6 "Ein echter DOS-Befehl, aber nicht in dieser Übung"
expect_window 7 "Befehl oder Dateiname nicht gefunden"
expect_lesson 7 '"Befehl oder Dateiname nicht gefunden"'
# DATE typed at the prompt, answered with dots: the clock moves, the page stays.
check 4 state "state module 6 page 18 mode 1 sound 0"
block 3 clock | grep -q '^clock 1980-01-01 ' || { echo "FAIL: DATE 1.1.80 at the prompt: $(block 3 clock)"; failures=$((failures + 1)); }
expect_window 8 "Neues Datum eingeben (TT.MM.JJ): 1.1.80"
expect_window 9 "Kann Datei nicht auf sich selbst kopieren"
expect_window 9 "Ungültige Anzahl von Parametern"
check 5 state "state module 6 page 19 mode 1 sound 0"
# Four page keys without typing: one prompt waits, and no empty prompt stands above it.
check 6 state "state module 6 page 21 mode 1 sound 0"
[ "$(window 10 | grep -c '^A>$')" -eq 1 ] || { echo "FAIL: page keys left several empty prompts"; window 10; failures=$((failures + 1)); }
expect_window 11 "Neue Diskette in Laufwerk B:"
expect_window 11 "einlegen, dann beliebige Taste drücken"
expect_window 12 "Weitere Diskette formatieren (J/N)?"
check 7 state "state module 6 page 22 mode 1 sound 0"
expect_window 13 "Quelldiskette in Laufwerk A:"
expect_window 13 "Zieldiskette in Laufwerk B:"
check 8 state "state module 6 page 23 mode 1 sound 0"
expect_window 14 "KASSE    2  1974 25.12.84   0.00"
check 9 state "state module 7 page 1 mode 1 sound 0"
finish
