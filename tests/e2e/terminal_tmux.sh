#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The terminal display in a real terminal (tmux): the course shows, keys reach it, Ctrl+Q
# ends it and the shell's screen comes back. Arguments: program, data directory, output dir.
set -u
program=$1
data=$2
out=$3

if ! command -v tmux >/dev/null 2>&1; then
    echo "skipped: tmux is not installed"
    exit 0
fi
mkdir -p "$out"
session="pcprimer-e2e-$$"
socket="$out/tmux.sock"
tmux_() { tmux -S "$socket" "$@"; }
cleanup() { tmux_ kill-server >/dev/null 2>&1; rm -f "$socket"; }
trap cleanup EXIT

fail() {
    echo "FAIL: $1"
    tmux_ capture-pane -t "$session" -p >"$out/failure.txt" 2>/dev/null
    exit 1
}

# A plain shell in a 100 x 30 terminal; the program runs in it so that its end shows the
# shell's screen again.
tmux_ -f /dev/null new-session -d -s "$session" -x 100 -y 30 "env -i PATH=$PATH TERM=xterm-256color HOME=${HOME:-/tmp} bash --norc --noprofile" ||
    fail "cannot start tmux"
tmux_ send-keys -t "$session" "PS1='shell> '; clear; echo before-course" Enter
sleep 0.5
tmux_ send-keys -t "$session" "'$program' --terminal --data '$data'; echo \"ended \$?\"" Enter

# Wait for the course: the key hint under the screen and some text on it.
shown=""
for _ in $(seq 1 50); do
    sleep 0.2
    pane=$(tmux_ capture-pane -t "$session" -p)
    if grep -qF "Ctrl+]" <<<"$pane" && [ "$(grep -c '[[:alnum:]]' <<<"$pane")" -ge 2 ]; then
        shown=yes
        break
    fi
done
printf '%s\n' "$pane" >"$out/first-screen.txt"
[ -n "$shown" ] || fail "the course did not appear"
grep -q "before-course" <<<"$pane" && fail "the alternate screen was not entered"

tmux_ send-keys -t "$session" PgDn
sleep 1
tmux_ capture-pane -t "$session" -p >"$out/after-pgdn.txt"
tmux_ send-keys -t "$session" Escape
sleep 1
tmux_ capture-pane -t "$session" -p >"$out/after-esc.txt"
cmp -s "$out/first-screen.txt" "$out/after-esc.txt" && fail "the keys changed nothing on screen"

tmux_ send-keys -t "$session" C-q
ended=""
for _ in $(seq 1 25); do
    sleep 0.2
    pane=$(tmux_ capture-pane -t "$session" -p)
    if grep -q "^ended 0" <<<"$pane"; then
        ended=yes
        break
    fi
done
printf '%s\n' "$pane" >"$out/after-quit.txt"
[ -n "$ended" ] || fail "the program did not end with status 0 after Ctrl+Q"
grep -q "before-course" <<<"$pane" || fail "the shell's screen did not come back"
grep -qF "Ctrl+]" <<<"$pane" && fail "the course is still on screen"

# An 80 x 25 terminal has no row under the screen for the hint: the terminal's title names
# the keys instead.
tmux_ kill-session -t "$session"
tmux_ -f /dev/null new-session -d -s "$session" -x 80 -y 25 "env -i PATH=$PATH TERM=xterm-256color HOME=${HOME:-/tmp} '$program' --terminal --data '$data'" ||
    fail "cannot start tmux at 80 x 25"
title=""
for _ in $(seq 1 50); do
    sleep 0.2
    title=$(tmux_ display-message -p -t "$session" '#{pane_title}')
    grep -qF "Ctrl+] then c Caps Lock" <<<"$title" && break
done
printf '%s\n' "$title" >"$out/title-80x25.txt"
grep -qF "Ctrl+] then c Caps Lock, n Num Lock, s Scroll Lock" <<<"$title" ||
    fail "the title of an 80 x 25 terminal does not name the Ctrl+] keys: $title"
tmux_ send-keys -t "$session" C-q
echo "ok"
