#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Printouts through a stand-in print spooler (`lp` on PATH), printed by the editor's F5: each
# printout is one job, whole and without the blanks that fill its lines; a job the spooler
# refuses is lost alone and the next printout reaches it; a spooler that never exits holds
# nothing up. A printout file leaves the blanks out too.
source "$(dirname "$0")/lib.sh" "$@"

spool="$OUT/spool"
rm -rf "$spool"
mkdir -p "$spool/bin" "$spool/jobs"
# lp BODY: the stand-in; $JOBS is the folder of jobs, each kept once the spooler has all of it.
lp() {
    printf '#!/bin/sh\nJOBS=%s\nSPOOL=%s\n%s\n' "$spool/jobs" "$spool" "$1" >"$spool/bin/lp"
    chmod +x "$spool/bin/lp"
    rm -rf "$spool/jobs" "$spool/refused"
    mkdir -p "$spool/jobs"
}
keep='cat > "$JOBS/.part$$"; mv "$JOBS/.part$$" "$JOBS/job$$"'
jobs() { find "$spool/jobs" -type f -name 'job*' | sort; }
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

# The editor's practice with its commands (page 17), then F5 at the given pauses.
editor_prints() {
    echo "wait 10"; echo "key Esc"; echo "wait 0.3"
    echo "key Down"; echo "key Down"; echo "key Down"; echo "key Enter"; echo "wait 0.5"
    for _ in $(seq 16); do echo "key PgDn"; echo "wait 0.1"; done
    echo "wait 20"
    for pause in "$@"; do echo "key F5"; echo "wait $pause"; done
    echo "state"
}

# Three prints a second apart: three jobs, each the whole text ending in a form feed.
lp "$keep"
PATH="$spool/bin:$PATH" run three --printer lp < <(editor_prints 1 1 1)
expect_status 0
grep -q "^state module 5 page 17 mode 8" "$last" || fail "not on page 17: $(grep ^state "$last")"
[ "$(jobs | wc -l)" -eq 3 ] || fail "three prints a second apart gave $(jobs | wc -l) job(s)"
first=$(jobs | head -1)
if [ -n "$first" ]; then
    grep -q "^From this page on, the function keys F1 to F8 give commands" "$first" ||
        fail "the job is not the editor's text"
    grep -q ' $' "$first" && fail "the job's lines end in blanks"
    [ "$(tail -c 2 "$first" | od -An -c | tr -d ' ')" = '\f\n' ] ||
        fail "the job does not end with the form feed and its line end"
    for job in $(jobs); do cmp -s "$first" "$job" || fail "$job differs from $first"; done
    cp "$first" "$spool/whole"
fi
grep -qx "pcprimer: 3 printouts went to the print spooler (lp)" "$OUT/three.err" ||
    fail "summary: $(cat "$OUT/three.err")"

# The spooler refuses the first job (after reading it) and keeps the next: the second
# printout reaches it whole, and each is counted once where it went.
lp 'if mkdir "$SPOOL/refused" 2>/dev/null; then cat >/dev/null; exit 1; fi; '"$keep"
PATH="$spool/bin:$PATH" run refused_once --printer lp < <(editor_prints 3 3)
expect_status 0
[ "$(jobs | wc -l)" -eq 1 ] || fail "after a refused job: $(jobs | wc -l) job(s) kept"
[ -f "$spool/whole" ] && [ -n "$(jobs)" ] && { cmp -s "$spool/whole" "$(jobs)" || fail "the second printout is not whole"; }
want="pcprimer: printout lost: the print spooler (lp) did not take the job
pcprimer: 1 printout went to the print spooler (lp); 1 printout was lost"
[ "$(cat "$OUT/refused_once.err")" = "$want" ] || fail "refused once: $(cat "$OUT/refused_once.err")"

# A spooler that reads the job and then never exits: the script's run ends all the same,
# leaving the job to it.
lp 'echo $$ >> "$SPOOL/pids"; cat >/dev/null; exec sleep 60'
start=$(date +%s)
PATH="$spool/bin:$PATH" run never_exits --printer lp < <(editor_prints 1)
took=$(($(date +%s) - start))
expect_status 0
[ "$took" -lt 15 ] || fail "a spooler that does not exit held the run for $took s"
want="pcprimer: the print spooler (lp) was still busy with 1 printout at the end; it is left to it
pcprimer: 1 printout went to the print spooler (lp)"
[ "$(cat "$OUT/never_exits.err")" = "$want" ] || fail "never exits: $(cat "$OUT/never_exits.err")"
if [ -f "$spool/pids" ]; then
    while read -r pid; do kill -- "-$pid" 2>/dev/null; done <"$spool/pids" # a session each
fi

# The same print into a file: the same text, form feed and all.
rm -f "$spool/printout.txt"
run to_file --printer "$spool/printout.txt" < <(editor_prints 1)
expect_status 0
[ -f "$spool/whole" ] && { cmp -s "$spool/whole" "$spool/printout.txt" || fail "the printout file differs from the job"; }
finish
