#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The printer lesson's screen print in a real terminal (tmux) through a stand-in print spooler
# (`lp` on PATH) that refuses the first job after reading it, and takes the next one but then
# never exits. The learner is told of the lost print and prints again; the second print
# reaches the spooler whole; the course goes on answering keys while the spooler hangs, and
# Ctrl+Q ends it at once. Arguments: program, data directory, output dir.
set -u
program=$1
data=$2
out=$3

if ! command -v tmux >/dev/null 2>&1; then
    echo "skipped: tmux is not installed"
    exit 0
fi
mkdir -p "$out"
spool="$out/spool"
rm -rf "$spool"
mkdir -p "$spool/bin" "$spool/jobs"
cat >"$spool/bin/lp" <<EOF
#!/bin/sh
if mkdir "$spool/refused" 2>/dev/null; then cat >/dev/null; exit 1; fi
echo \$\$ >> "$spool/pids"
cat > "$spool/jobs/.part\$\$"; mv "$spool/jobs/.part\$\$" "$spool/jobs/job\$\$"
exec sleep 60
EOF
chmod +x "$spool/bin/lp"

session="pcprimer-spool-$$"
socket="$out/tmux.sock"
tmux_() { tmux -S "$socket" "$@"; }
cleanup() {
    tmux_ kill-server >/dev/null 2>&1
    rm -f "$socket"
    if [ -f "$spool/pids" ]; then
        while read -r pid; do kill -- "-$pid" 2>/dev/null; done <"$spool/pids" # a session each
    fi
}
trap cleanup EXIT

fail() {
    echo "FAIL: $1"
    tmux_ capture-pane -t "$session" -p >"$out/failure.txt" 2>/dev/null
    exit 1
}
pane() { tmux_ capture-pane -t "$session" -p; }
# wait_for TEXT SECONDS: until the pane shows TEXT
wait_for() {
    local i
    for i in $(seq 1 $(($2 * 5))); do
        pane | grep -qF -- "$1" && return 0
        sleep 0.2
    done
    return 1
}

# A plain shell in an 80 x 26 terminal: the course and, under it, the hint line where the
# printer notices show.
tmux_ -f /dev/null new-session -d -s "$session" -x 80 -y 26 \
    "env -i PATH=$spool/bin:$PATH TERM=xterm-256color HOME=$out bash --norc --noprofile" ||
    fail "cannot start tmux"
tmux_ send-keys -t "$session" "PS1='shell> '; clear" Enter
sleep 0.5
tmux_ send-keys -t "$session" "'$program' --terminal --no-sound --printer lp --data '$data' 2>'$out/stderr.txt'; echo \"ended \$?\"" Enter
wait_for "Ctrl+]" 10 || fail "the course did not appear"

# The course menu after the start screens (once lesson 1's first page shows: the start screens
# take no keys, and a slow machine takes longer to reach it), the printer lesson, and its
# page 9 (a page key while a page prints stops it and turns the page).
wait_for "These pages turn by themselves" 30 || fail "the course did not reach lesson 1"
tmux_ send-keys -t "$session" Escape
# The menu empties the key buffer as it opens: the bar's keys go once it shows.
wait_for "Choose a lesson" 10 || fail "the course menu did not open"
sleep 0.3
tmux_ send-keys -t "$session" Down Down Enter
wait_for "Lesson 3: The printer" 5 || fail "the printer lesson did not open"
tmux_ send-keys -t "$session" PgDn
sleep 16
for _ in $(seq 1 12); do
    pane | grep -qF "YOUR TURN: PRINT THE SCREEN" && break
    tmux_ send-keys -t "$session" PgDn
    sleep 2
done
wait_for "YOUR TURN: PRINT THE SCREEN" 5 || fail "page 9 did not print"
sleep 9

# The first print: the spooler refuses it after reading it; the learner is told.
tmux_ send-keys -t "$session" C-p
wait_for "printout lost" 10 || fail "the refused print was not told"
pane >"$out/refused.txt"
[ -z "$(find "$spool/jobs" -type f -name 'job*')" ] || fail "a job was kept before the second print"

# The page takes the print keys again: the second print reaches the spooler whole.
tmux_ send-keys -t "$session" C-p
job=""
for _ in $(seq 1 50); do
    job=$(find "$spool/jobs" -type f -name 'job*' | head -1)
    [ -n "$job" ] && break
    sleep 0.2
done
[ -n "$job" ] || fail "the second print did not reach the spooler"
grep -q "^YOUR TURN: PRINT THE SCREEN$" "$job" || fail "the job lacks its first line"
grep -q "^Shift+PrtSc or Ctrl+P: print.  PgDn: next lesson.$" "$job" || fail "the job lacks its last line"
grep -q ' $' "$job" && fail "the job's lines end in blanks"

# The spooler now hangs on that job; the course answers a page key all the same.
sleep 3
before=$(pane)
tmux_ send-keys -t "$session" PgUp
sleep 2
[ "$(pane)" != "$before" ] || fail "the course did not answer a page key while the spooler hangs"

# Ctrl+Q asks, Ctrl+Q again ends the course at once; the job is left to the spooler.
tmux_ send-keys -t "$session" C-q
sleep 0.5
tmux_ send-keys -t "$session" C-q
wait_for "ended 0" 3 || fail "the course did not end at once on Ctrl+Q"
grep -q "still busy with 1 printout at the end" "$out/stderr.txt" ||
    fail "standard error: $(cat "$out/stderr.txt")"
grep -q "1 printout went to the print spooler (lp); 1 printout was lost" "$out/stderr.txt" ||
    fail "summary: $(cat "$out/stderr.txt")"
echo "ok"
