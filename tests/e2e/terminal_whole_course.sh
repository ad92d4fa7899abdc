#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The whole course in a plain 80 x 25 terminal (tmux, no kitty keyboard protocol), page by
# page: a page that names a key such a terminal cannot send must also name its stand-in,
# Ctrl+] (Strg+] in the German edition) and the letter that follows it. Every offending page
# is reported with its module, page and the key it names.
#
# Pages turn with PgDn (twice where the keyboard lesson takes every key as a key); each page
# is captured from the terminal once it has settled, and matched against the same walk in
# the headless host to be sure the walk keeps step with the course. The printer and editing
# lessons print and type their texts for many seconds a page, too long to wait for here:
# their pages are checked on the terminal's capture together with the headless host's
# screen once the text is done.
# Arguments: program, data directory, output directory. WALK_DEBUG=1 prints the walk as it is
# found.
set -u
program=$(realpath "$1")
data=$(realpath "$2")
out=$3
export LC_ALL=C.UTF-8

if ! command -v tmux >/dev/null 2>&1; then
    echo "skipped: tmux is not installed"
    exit 0
fi
mkdir -p "$out/pages" "$out/home"
out=$(realpath "$out")
rm -f "$out"/pages/*.txt
session="pcprimer-course-$$"
socket="$out/tmux.sock"
tmux_() { tmux -S "$socket" "$@"; }
cleanup() { tmux_ kill-server >/dev/null 2>&1; rm -f "$socket"; }
trap cleanup EXIT

# How long a page is let run before it is read and turned: long enough for it to take keys.
settle=0.3

# Keys the terminal cannot send and their stand-in letters: a regular expression over the
# page's text (rows joined, blanks squeezed), the letter, and the name reported.
keys=(
    'Caps Lock|Feststell-? ?taste' c 'Caps Lock'
    'Num Lock|Num-Taste|Taste Num|\bNum\b' n 'Num Lock'
    'Scroll Lock|Taste Rollen|Rollen-Taste|Rollen drücken|[Dd]rücken Sie (danach )?Rollen|\+Rollen' s 'Scroll Lock'
    'Ctrl\+Alt\+Del|Strg\+Alt\+Entf' d 'Ctrl+Alt+Del'
    'Ctrl\+Break|Strg\+Pause|Strg\+Untbr' b 'Ctrl+Break'
    'Shift\+PrtSc|Umschalt(taste)?\+Druck' p 'Shift+PrtSc'
)

# The walk, found in the headless host on course time: one entry per page, "module page
# presses wait", presses being the PgDn presses that lead to it (two where the page before
# takes every key as a key, mode 2) and wait the seconds it runs before it is read. A page
# still running by itself (the printer's demonstration draws its frames as pages) is given
# more time, until it stands still.
walk_prefix() { # the script of the walk so far
    local i k m p presses wait
    echo "wait 12"
    for ((i = 0; i < ${#walk[@]}; i++)); do
        read -r m p presses wait <<<"${walk[i]}"
        for ((k = 0; k < presses; k++)); do printf 'key PgDn\nwait 0.1\n'; done
        printf 'wait %s\nstate\n' "$wait"
    done
}
# next_page PRESSES WAIT: "module page mode" after the presses and the wait, and "moving"
# when the page then runs on by itself in the three seconds after: more than one change, or
# back to a lower page of the same module. (A timed page turns to the next one once.)
next_page() {
    { walk_prefix; for ((k = 0; k < $1; k++)); do printf 'key PgDn\nwait 0.1\n'; done
      printf 'wait %s\nstate\n' "$2"; for k in 1 2 3 4 5 6; do printf 'wait 0.5\nstate\n'; done; } |
        "$program" --headless --script /dev/stdin --data "$data" --no-sound 2>/dev/null |
        awk -v skip="${#walk[@]}" '/^state / && skip-- <= 0 { n++
                         if (n == 1) first = $3 " " $5 " " $7
                         else if ($3 != m || $5 != p) { changes++; if ($3 == m && $5 < p) back = 1 }
                         m = $3; p = $5 }
             END { print first, (changes > 1 || back) ? "moving" : "still" }'
}
walk=()
m=0 p=0 mode=1
while [ "$m" -ne 8 ] && [ "${#walk[@]}" -lt 200 ]; do
    presses=1
    [ "${#walk[@]}" -eq 0 ] && presses=0
    [ "$mode" -eq 2 ] && presses=2
    wait=$settle
    while :; do
        read -r nm np nmode moving <<<"$(next_page "$presses" "$wait")"
        [ "$moving" = still ] && break
        wait=$(awk -v w="$wait" 'BEGIN { print w + 5 }')
        [ "${wait%.*}" -lt 40 ] || { echo "FAIL: module $nm page $np never stands still"; exit 1; }
    done
    if [ "$nm $np" = "$m $p" ]; then
        echo "FAIL: module $m page $p does not turn with PgDn"
        exit 1
    fi
    m=$nm p=$np mode=$nmode
    walk+=("$m $p $presses $wait")
    [ -n "${WALK_DEBUG:-}" ] && echo "walk: ${walk[-1]} mode $mode" >&2
done
[ "$m" -eq 8 ] || { echo "FAIL: the closing page was never reached"; exit 1; }

# The same walk in the headless host, on course time: each page's state and screen, against
# which the terminal's captures are matched to be sure the walk keeps step with the course.
{
    echo "wait 12"
    for entry in "${walk[@]}"; do
        read -r m p presses wait <<<"$entry"
        for ((i = 0; i < presses; i++)); do printf 'key PgDn\nwait 0.1\n'; done
        printf 'wait %s\nstate\nscreen\n' "$wait"
    done
} >"$out/walk.script"
"$program" --headless --script "$out/walk.script" --data "$data" --no-sound >"$out/walk.out" 2>&1
block() { # block N CMD: the N-th output block of CMD in FILE
    awk -v want="$1" -v cmd="$2" '/^@[0-9]+\.[0-9][0-9] / { n += ($2 == cmd); on = ($2 == cmd && n == want); next } on' "$3"
}

# A plain terminal: tmux speaks no kitty keyboard protocol. The course runs in a home of its
# own, so that nothing of another run is offered to go on with.
tmux_ -f /dev/null new-session -d -s "$session" -x 80 -y 25 \
    "env -i PATH=$PATH TERM=xterm-256color HOME=$out/home LANG=C.UTF-8 '$program' --terminal --data '$data' --no-sound --printer '$out/printout.txt'; sleep 60" ||
    { echo "FAIL: cannot start tmux"; exit 1; }
capture() { tmux_ capture-pane -t "$session" -p; }

# The start screens run by themselves for their time, then lesson 1 begins.
sleep 12
walk_start=$(date +%s)
n=0
for entry in "${walk[@]}"; do
    read -r m p presses wait <<<"$entry"
    for ((i = 0; i < presses; i++)); do
        tmux_ send-keys -t "$session" PgDn
        sleep 0.1
    done
    # A little longer than course time, for a machine that is busy.
    sleep "$(awk -v w="$wait" 'BEGIN { print w + 0.2 }')"
    n=$((n + 1))
    capture >"$out/pages/$(printf 'm%d-p%02d' "$m" "$p").txt"
done
walk_seconds=$(($(date +%s) - walk_start))

# The printer and editing lessons print and type their texts onto the page for many seconds,
# longer than the walk waits: their pages are also read from the same walk in the headless
# host once that is done.
{
    echo "wait 12"
    for entry in "${walk[@]}"; do
        read -r m p presses wait <<<"$entry"
        for ((i = 0; i < presses; i++)); do printf 'key PgDn\nwait 0.1\n'; done
        case $m in 4 | 5) wait=25 ;; esac
        printf 'wait %s\nstate\nscreen\n' "$wait"
    done
} >"$out/finished.script"
"$program" --headless --script "$out/finished.script" --data "$data" --no-sound >"$out/finished.out" 2>&1

# likeness N FILE: how many characters of FILE stand where the headless walk's N-th screen
# has the same ones
likeness() {
    paste -d '\n' <(block "$1" screen "$out/walk.out") "$2" |
        awk 'NR % 2 { a = $0; next }
             { for (i = 1; i <= length(a) || i <= length($0); i++) n += substr(a, i, 1) == substr($0, i, 1) }
             END { print n + 0 }'
}
failures=0
n=0
for entry in "${walk[@]}"; do
    read -r m p presses wait <<<"$entry"
    n=$((n + 1))
    name=$(printf 'm%d-p%02d' "$m" "$p")
    file="$out/pages/$name.txt"
    # In step: the headless host shows this page here, and the terminal shows much the same
    # screen (animations and typing may differ in a few rows).
    state=$(block "$n" state "$out/walk.out")
    case "$state" in
    "state module $m page $p "*) ;;
    *)
        echo "FAIL: the headless walk is out of step at module $m page $p: $state"
        failures=$((failures + 1))
        break
        ;;
    esac
    [[ "$(block "$n" state "$out/finished.out")" == "state module $m page $p "* ]] ||
        { echo "FAIL: the finished walk is out of step at module $m page $p"; failures=$((failures + 1)); break; }
    # The terminal's capture looks at least as much like this page as like the one before or
    # after it (pages that begin alike may tie; the printer lesson's pages all begin as the
    # same moving paper and are left out).
    own=$(likeness "$n" "$file") before=$(likeness $((n - 1)) "$file") after=$(likeness $((n + 1)) "$file")
    if [ "$m" -ne 4 ] && { [ "$own" -lt "$before" ] || [ "$own" -lt "$after" ]; }; then
        echo "FAIL: the terminal is out of step at module $m page $p; see $file"
        failures=$((failures + 1))
        break
    fi
    text=$(cat "$file")
    case $m in 4 | 5) text="$text $(block "$n" screen "$out/finished.out")" ;; esac
    # The keyboard picture's lock lights are labelled, not named as keys to press.
    text=$(tr '\n' ' ' <<<"$text" | tr -s ' ' | sed 's/Num Caps Scrl//g; s/Num Fest Roll//g')
    for ((k = 0; k < ${#keys[@]}; k += 3)); do
        pattern=${keys[k]} letter=${keys[k + 1]} key=${keys[k + 2]}
        named=$(grep -oE -- "$pattern" <<<"$text" | head -1)
        [ -n "$named" ] || continue
        # The stand-in: Ctrl+] (or Strg+]) and, after it, the letter on its own.
        if ! grep -qE -- "(Ctrl|Strg)\+\].*(^|[^[:alnum:]])$letter([^[:alnum:]]|$)" <<<"$text"; then
            echo "FAIL: module $m page $p names \"$named\" ($key) without its stand-in, Ctrl+] and then $letter"
            failures=$((failures + 1))
        fi
    done
done

echo "walked ${#walk[@]} pages in a terminal in ${walk_seconds}s"
if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; the pages as captured are in $out/pages"
    exit 1
fi
echo "all checks passed"
