#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The editing practice from the menu, page by page: what each arrival draws, stops or starts,
# the editor after the demonstration, the commands, the music and the way back from module 6.
source "$(dirname "$0")/lib.sh" "$@"

check() { # check WHAT GOT WANT
    if [ "$2" != "$3" ]; then
        echo "FAIL ($last): $1: got '$2', wanted '$3'"
        failures=$((failures + 1))
    fi
}

# Every page, each after its demonstration has finished.
pages_script() {
    echo "wait 10"
    echo "key Esc"
    echo "wait 0.3"
    echo "key Down"
    echo "key Down"
    echo "key Down"
    echo "key Enter"
    echo "wait 0.5"
    echo "state"
    echo "png $OUT/page01.png"
    for p in $(seq 2 32); do
        echo "key PgDn"
        echo "wait 22"
        echo "state"
        printf 'png %s/page%02d.png\n' "$OUT" "$p"
    done
    echo "key PgDn"
    echo "wait 0.5"
    echo "state"
}
run pages < <(pages_script)
expect_status 0
expect_line "state module 5 page 1 mode 1 sound 0"
expect_line "state module 5 page 2 mode 8 sound 0"
expect_line "state module 5 page 16 mode 8 sound 0"
expect_line "state module 5 page 32 mode 8 sound 0"
expect_line "state module 6 page 1 mode 1 sound 0"

# Pages 2 to 4: the animation runs on page 2 only; row 20 is blanked on pages 2 and 3; the
# editor takes keys on page 4 after the demonstration.
run first_pages <<'S'
wait 10
key Esc
wait 0.3
key Down
key Down
key Down
key Enter
wait 0.5
key PgDn
wait 2
screen
wait 0.11
screen
key PgDn
wait 20
screen
wait 1
screen
key PgDn
wait 20
type Hello
state
screen
cursor
key Ins
cursor
S
expect_status 0
# The animation changes the picture on page 2 and is still on page 3.
[ "$(block 1 screen | sed -n 17,19p)" != "$(block 2 screen | sed -n 17,19p)" ] ||
    { echo "FAIL: the animation does not move on page 2"; failures=$((failures + 1)); }
check "animation on page 3" "$(block 3 screen | sed -n 17,19p)" "$(block 4 screen | sed -n 17,19p)"
block 5 screen | sed -n 15p | grep -q "│ Hello " ||
    { echo "FAIL: Hello is not on row 15"; failures=$((failures + 1)); }
expect_line "state module 5 page 4 mode 8 sound 0"
check "cursor after typing" "$(block 1 cursor)" "cursor 15 13 on 6 7"
check "insert cursor" "$(block 2 cursor)" "cursor 15 13 on 4 7"

# Pages 16 and 17: the commands layer comes and goes; F6 plays tune A from its first phrase;
# going back to page 16 stops all sound.
run commands <<'S'
wait 10
key Esc
wait 0.3
key Down
key Down
key Down
key Enter
wait 0.5
key PgDn
wait 0.1
key PgDn
wait 0.1
key PgDn
wait 0.1
key PgDn
wait 0.1
key PgDn
wait 0.1
key PgDn
wait 0.1
key PgDn
wait 0.1
key PgDn
wait 0.1
key PgDn
wait 0.1
key PgDn
wait 0.1
key PgDn
wait 0.1
key PgDn
wait 0.1
key PgDn
wait 0.1
key PgDn
wait 0.1
key PgDn
wait 0.1
wait 0.5
state
screen
key PgDn
wait 20
screen
sounds
key F6
wait 0.5
sounds
key End
key F5
wait 0.5
printer
key PgUp
wait 0.5
sounds
screen
S
expect_status 0
expect_line "state module 5 page 16 mode 8 sound 0"
check "no commands on page 16" "$(block 1 screen | sed -n 22p | tr -d ' ')" ""
block 2 screen | sed -n 22p | grep -q "^  F1  split" ||
    { echo "FAIL: no commands on page 17"; failures=$((failures + 1)); }
check "tune A" "$(block 2 sounds | grep '^music' | head -2 | tr '\n' '|')" \
    "music MB T120 O2|music L8 DDGGGGA L4 B. L8 B P8 L16 GA L8 BBB L4|"
block 3 sounds | grep -qx stop || { echo "FAIL: no stop on the way back to page 16"; failures=$((failures + 1)); }
check "commands gone on page 16" "$(block 3 screen | sed -n 21,25p | tr -d ' \n')" ""
block 1 printer | grep -q "From this page on, the function keys F1 to F8 give commands" ||
    { echo "FAIL: F5 did not print the text"; failures=$((failures + 1)); }

# Back from module 6: page 32 with the whole practice screen.
run back_from_dos <<'S'
wait 10
key Esc
wait 0.3
key Down
key Down
key Down
key Down
key Enter
wait 0.5
key PgUp
wait 20
state
screen
S
expect_status 0
expect_line "state module 5 page 32 mode 8 sound 0"
block 1 screen | grep -q "This is the last page of the editing lesson" ||
    { echo "FAIL: page 32's text is not typed"; failures=$((failures + 1)); }
block 1 screen | sed -n 3p | grep -q "^     ┌─" ||
    { echo "FAIL: no frame on page 32"; failures=$((failures + 1)); }
block 1 screen | sed -n 22p | grep -q "^  F1  split" ||
    { echo "FAIL: no commands on page 32"; failures=$((failures + 1)); }
# Back from page 4 to page 3: the keys' help and the indicators of page 4 do not stay, so page
# 3 looks as it does when reached forwards.
run back_to_demonstration <<'S'
wait 10
key Esc
wait 0.3
key Down
key Down
key Down
key Enter
wait 0.5
key PgDn
wait 1
key PgDn
wait 30
screen
attrs
key PgDn
wait 40
key PgUp
wait 30
state
screen
attrs
S
expect_status 0
expect_line "state module 5 page 3 mode 8 sound 0"
check "page 3 reached back" "$(block 2 screen)$(block 2 attrs)" "$(block 1 screen)$(block 1 attrs)"
# What the pages ask, done on the text the course typed, in both editions: each page's text
# leaves the cursor where the page says the learner starts.
to_page() { # to_page N: the editing lesson from the menu, on to page N, its typing finished
    printf 'wait 10\nkey Esc\nwait 0.3\nkey Down\nkey Down\nkey Down\nkey Enter\nwait 0.5\n'
    for ((i = 2; i <= $1; i++)); do printf 'key PgDn\nwait 0.1\n'; done
    printf 'wait 25\n'
}
row_of() { grep -n -- "$1" | head -1 | cut -d: -f1; } # first screen row holding TEXT
# Screen rows are UTF-8; columns are counted in characters.
export LC_ALL=C.UTF-8
columns() { # columns FIRST LAST: those columns of each row read
    local l
    while IFS= read -r l; do printf '%s\n' "${l:$(($1 - 1)):$(($2 - $1 + 1))}"; done
}
window_text() { columns 8 73 | sed 's/ *$//'; }
# edition_checks DATA WORD BELOW SCROLLED
#   WORD: page 9's last line ends in WORD plus three extra letters;
#   BELOW: page 12's last table row; SCROLLED: the first words of page 15's explanation.
edition_checks() {
    local data=$1 word=$2 below=$3 scrolled=$4 r
    run "backspace_$word" --data "$data" < <(to_page 9; printf 'key Backspace\nkey Backspace\nkey Backspace\ncursor\nscreen\n')
    r=$(block 1 cursor | cut -d' ' -f2)
    check "page 9, three Backspaces from the cursor" \
        "$(block 1 screen | sed -n "${r}p" | window_text | grep -o ".\{${#word}\}$")" "$word"
    run "table_$word" --data "$data" < <(to_page 12; printf 'key Enter\ntype Ben\nkey Tab\ntype 29\nscreen\n')
    r=$(block 1 screen | row_of "$below")
    check "page 12, the new row" "$(block 1 screen | sed -n "$((r + 1))p" | window_text)" "Ben     29"
    run "scrolling_$word" --data "$data" < <(to_page 15; printf 'screen\n')
    block 1 screen | sed -n 4,15p | grep -q -- "$scrolled" ||
        { echo "FAIL ($last): page 15's explanation is not in the window"; failures=$((failures + 1)); }
    # The animation keeps its radio in one place; the frame keeps a blank column beside
    # the window's last column.
    run "figure_$word" --data "$data" < <(to_page 25; printf 'key F7\n'; for i in $(seq 1 40); do printf 'wait 0.11\nscreen\n'; done)
    local radio
    radio=$(grep '╔' "$last" | while IFS= read -r l; do p=${l%%╔*}; echo $((${#p} + 1)); done | sort -u | tr '\n' ' ')
    check "radio columns" "$radio" "66 "
    check "frame beside the window" "$(block 1 screen | sed -n 4,15p | columns 74 75 | sort -u)" " │"
}
edition_checks "$DATA" line "Anna    34" "The window shows 12 lines"
de_data="$(dirname "$DATA")/de"
[ -d "$de_data" ] && edition_checks "$de_data" Ende "Anna    34" "Das Fenster zeigt 12 Zeilen"
finish
