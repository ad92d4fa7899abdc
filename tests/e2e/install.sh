#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# `cmake --install` puts every edition beside the program, and the installed program finds
# the one of the locale's language by itself; --edition and --data choose otherwise.
source "$(dirname "$0")/lib.sh" "$@"

BUILD=$(dirname "$PROGRAM")
PREFIX="$OUT/prefix"
rm -rf "$PREFIX"
cmake --install "$BUILD" --prefix "$PREFIX" >"$OUT/install.log" 2>&1 || { echo "FAIL: cmake --install"; cat "$OUT/install.log"; exit 1; }
editions=$(cd "$BUILD/data" && ls)
for e in $editions; do
    [ -f "$PREFIX/share/pcprimer/$e/SCOREADU.CIM" ] || { echo "FAIL: edition $e not installed"; failures=$((failures + 1)); }
    [ -e "$PREFIX/share/pcprimer/$e/.stamp" ] && { echo "FAIL: build stamp installed"; failures=$((failures + 1)); }
    # The checksum list goes along, and lists exactly the files installed with it.
    list="$PREFIX/share/pcprimer/$e/CHECKSUM.LST"
    [ -f "$list" ] || { echo "FAIL: edition $e has no CHECKSUM.LST"; failures=$((failures + 1)); continue; }
    [ "$(sed -n 's/^\([^ ]*\) [0-9]* [0-9A-F]*$/\1/p' "$list" | grep -v '^END$' | sort | tr '\n' ' ')" = \
      "$(cd "$PREFIX/share/pcprimer/$e" && ls | grep -vx CHECKSUM.LST | sort | tr '\n' ' ')" ] ||
        { echo "FAIL: CHECKSUM.LST of $e does not list the installed files"; failures=$((failures + 1)); }
done

printf 'wait 12\nscreen\n' >"$OUT/first-page.script"
# first_page LANG [options]: the first lesson page the installed program shows
first_page() {
    local lang=$1
    shift
    (cd "$OUT" && env -u LC_ALL -u LC_MESSAGES LANG="$lang" "$PREFIX/bin/pcprimer" --headless \
        --script "$OUT/first-page.script" --no-sound "$@")
}
us=$(first_page C 2>"$OUT/first-page.err")
[ ! -s "$OUT/first-page.err" ] || { echo "FAIL: the installed data was refused: $(cat "$OUT/first-page.err")"; failures=$((failures + 1)); }
[ "$(first_page en_US.UTF-8)" = "$us" ] || { echo "FAIL: en_US is not the US edition"; failures=$((failures + 1)); }
grep -q '[A-Za-z]' <<<"$us" || { echo "FAIL: no first page: $us"; failures=$((failures + 1)); }
if grep -qx de <<<"$editions"; then
    de=$(first_page de_DE.UTF-8)
    [ "$de" != "$us" ] || { echo "FAIL: de_DE shows the US edition"; failures=$((failures + 1)); }
    [ "$(first_page C --edition de)" = "$de" ] || { echo "FAIL: --edition de"; failures=$((failures + 1)); }
    [ "$(first_page de_DE.UTF-8 --edition us)" = "$us" ] || { echo "FAIL: --edition us under de_DE"; failures=$((failures + 1)); }
    [ "$(first_page de_DE.UTF-8 --data "$PREFIX/share/pcprimer/us")" = "$us" ] || { echo "FAIL: --data does not win"; failures=$((failures + 1)); }
fi
# The command line names the editions and refuses others.
"$PROGRAM" --help | grep -q -- '--edition us|de' || { echo "FAIL: --help does not list the editions"; failures=$((failures + 1)); }
"$PROGRAM" --edition fr >/dev/null 2>"$OUT/fr.err"
[ $? -eq 2 ] && grep -q -- '--edition takes us or de' "$OUT/fr.err" || { echo "FAIL: --edition fr: $(cat "$OUT/fr.err")"; failures=$((failures + 1)); }
finish
