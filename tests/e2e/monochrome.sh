#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# On a monochrome adapter every screen uses only the monochrome attributes.
source "$(dirname "$0")/lib.sh" "$@"

run mono --mono <<'S'
wait 0.5
attrs
png mono-start.png
wait 10
attrs
png mono-module1.png
key Esc
wait 0.5
attrs
png mono-menu.png
S
expect_status 0
# Normal, bright, reverse, underline, hidden, each optionally blinking.
bad=$(block 1 attrs; block 2 attrs; block 3 attrs)
bad=$(printf '%s' "$bad" | fold -w2 | grep -vxE '07|0F|70|01|09|00|08|87|8F|F0|81|89|78|7F' | sort -u | head -5)
[ -z "$bad" ] || { echo "FAIL: colour attributes on monochrome: $bad"; failures=$((failures + 1)); }

# The keyboard lesson on monochrome: a lit key and a lit lock lamp must look brighter than the
# picture around them (bright against normal), as they do in colour.
run mono_keys --mono <<'S'
wait 12
key Esc
wait 0.5
key Down
key Enter
wait 1
key PgDn
key PgDn
key PgDn
wait 0.5
attrs
key PgDn
wait 0.5
key CapsLock
wait 0.5
attrs
screen
S
expect_status 0
# attr ROW COL in the N-th attrs block
attr() { block "$1" attrs | sed -n "$2p" | cut -c$((2 * $3 - 1))-$((2 * $3)); }
[ "$(attr 1 10 47)" = "0F" ] || { echo "FAIL: the lit Enter key is $(attr 1 10 47), not bright"; failures=$((failures + 1)); }
[ "$(attr 1 8 13)" = "07" ] || { echo "FAIL: the unlit picture is $(attr 1 8 13), not normal"; failures=$((failures + 1)); }
[ "$(attr 2 2 71)" = "0F" ] || { echo "FAIL: the lit Caps lamp is $(attr 2 2 71), not bright"; failures=$((failures + 1)); }
[ "$(attr 2 2 66)" = "07" ] || { echo "FAIL: the unlit Num lamp is $(attr 2 2 66), not normal"; failures=$((failures + 1)); }
finish
