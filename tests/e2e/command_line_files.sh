#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Files named on the command line: a font or a script that is far too large, endless or a
# directory is refused with one line on standard error and exit status 2, before any start.
source "$(dirname "$0")/lib.sh" "$@"

try() { # try NAME WORD ARGS...: runs the program, expects exit 2 and one line holding WORD
    local name=$1 word=$2
    shift 2
    (cd "$OUT" && timeout 20 "$PROGRAM" --data "$DATA" --no-sound "$@" \
        >"$OUT/$name.out" 2>"$OUT/$name.err" </dev/null)
    status=$?
    if [ "$status" -ne 2 ]; then
        echo "FAIL ($name): exit status $status, expected 2"
        failures=$((failures + 1))
    fi
    if [ "$(wc -l <"$OUT/$name.err")" -ne 1 ] || ! grep -q -- "$word" "$OUT/$name.err"; then
        echo "FAIL ($name): standard error is not one line with '$word':"
        head -c 300 "$OUT/$name.err"
        failures=$((failures + 1))
    fi
}

printf 'wait 1\nscreen\n' >"$OUT/short.script"
mkdir -p "$OUT/a-directory"
head -c $((8 * 1024 * 1024)) /dev/zero | tr '\0' '#' >"$OUT/huge.script"

# A pipe that runs on (64 MB here, like /dev/zero to a reader without a limit).
endless() { head -c $((64 * 1024 * 1024)) /dev/zero; }
try font_zero "font" --headless --script "$OUT/short.script" --font <(endless)
try font_dir "directory" --headless --script "$OUT/short.script" --font "$OUT/a-directory"
try script_zero "script" --headless --script <(endless)
try script_huge "script" --headless --script "$OUT/huge.script"
try script_dir "directory" --headless --script "$OUT/a-directory"

# A script of an ordinary size still runs, from a file or from a pipe with a writer.
run ordinary <"$OUT/short.script"
expect_status 0
piped() { # piped NAME ARGS...: the script arrives on a pipe; expects exit 0 and a screen
    local name=$1
    shift
    (cd "$OUT" && printf 'wait 1\nscreen\n' | timeout 20 "$PROGRAM" --data "$DATA" --no-sound \
        --headless "$@" >"$OUT/$name.out" 2>"$OUT/$name.err")
    status=$?
    if [ "$status" -ne 0 ] || ! grep -q '^@1.00 screen' "$OUT/$name.out"; then
        echo "FAIL ($name): exit status $status, output:"
        head -c 300 "$OUT/$name.out" "$OUT/$name.err"
        failures=$((failures + 1))
    fi
}
piped stdin --script /dev/stdin
(cd "$OUT" && timeout 20 "$PROGRAM" --data "$DATA" --no-sound --headless \
    --script <(sleep 0.5; cat "$OUT/short.script") >"$OUT/substituted.out" 2>&1) ||
    { echo "FAIL (substituted): a script from a slow process substitution"; failures=$((failures + 1)); }
finish
