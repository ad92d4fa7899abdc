#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The course menu from several modules and paging across module boundaries.
source "$(dirname "$0")/lib.sh" "$@"

run menu <<'S'
wait 10
key Esc
wait 0.5
key Enter
wait 0.5
state
key Esc
wait 0.5
state
key Down
key Down
key Down
key Down
key Enter
wait 0.5
state
key Esc
wait 0.5
state
png menu-from-module7.png
key Enter
wait 0.5
state
png closing.png
key Esc
wait 0.5
state
key Up
wait 0.2
key Shift+Enter
wait 0.5
state
key Enter
wait 0.5
state
S
expect_status 0
expect_line "state module 2 page 1 mode 1 sound 0"
expect_line "state module 2 page 9 mode 7 sound 0"
expect_line "state module 7 page 1 mode 1 sound 0"
expect_line "state module 7 page 19 mode 7 sound 0"
expect_line "state module 8 page 1 mode 6 sound 0"
expect_line "state module 8 page 2 mode 7 sound 0"
# Up from item 1 wraps to item 7 (module 8); Shift+Enter does not choose.
[ "$(block 7 state)" = "state module 8 page 2 mode 7 sound 0" ] || { echo "FAIL: Shift+Enter chose: $(block 7 state)"; failures=$((failures + 1)); }
[ "$(block 8 state)" = "state module 8 page 1 mode 6 sound 0" ] || { echo "FAIL: wrap to item 7: $(block 8 state)"; failures=$((failures + 1)); }

run boundaries <<'S'
wait 10
key Esc
wait 0.3
key Enter
wait 0.3
key PgDn
key PgDn
key PgDn
key PgDn
key PgDn
key PgDn
key PgDn
wait 0.3
state
key PgDn
wait 0.3
state
key PgUp
wait 0.3
state
key PgDn
wait 0.3
key Ctrl+PgUp
wait 0.3
state
key Ctrl+PgUp
wait 0.3
state
key PgUp
wait 0.3
state
S
expect_status 0
[ "$(block 1 state)" = "state module 2 page 8 mode 1 sound 0" ] || { echo "FAIL: $(block 1 state)"; failures=$((failures + 1)); }
[ "$(block 2 state)" = "state module 3 page 1 mode 1 sound 0" ] || { echo "FAIL: $(block 2 state)"; failures=$((failures + 1)); }
[ "$(block 3 state)" = "state module 2 page 8 mode 1 sound 0" ] || { echo "FAIL: $(block 3 state)"; failures=$((failures + 1)); }
[ "$(block 4 state)" = "state module 2 page 1 mode 1 sound 0" ] || { echo "FAIL: $(block 4 state)"; failures=$((failures + 1)); }
[ "$(block 5 state)" = "state module 1 page 1 mode 1 sound 0" ] || { echo "FAIL: $(block 5 state)"; failures=$((failures + 1)); }
[ "$(block 6 state)" = "state module 1 page 1 mode 1 sound 0" ] || { echo "FAIL: $(block 6 state)"; failures=$((failures + 1)); }
finish
