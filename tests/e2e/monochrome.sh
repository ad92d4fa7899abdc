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
finish
