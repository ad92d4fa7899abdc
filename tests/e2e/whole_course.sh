#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The whole course from the start screens through every page of every module to the closing
# page, and back by the menu. Pages turn with PgDn (twice where the keyboard lesson takes
# every key as a key); progress is checked through `state`, never through page texts, and a
# picture of every page is kept for a reader.
source "$(dirname "$0")/lib.sh" "$@"

# Lesson pages per module, and how long to let a page run before turning it.
pages=(0 2 8 15 9 32 23 14 1)
settle=(0 0.5 0.8 0.5 9 2 2 2 0.5)

course_script() {
    echo "wait 12"
    local m p n=0
    for m in 1 2 3 4 5 6 7; do
        for ((p = 1; p <= ${pages[$m]}; p++)); do
            # Module 3 skips page 11 (page 10 leads to 12).
            if [ "$m" -eq 3 ] && [ "$p" -eq 11 ]; then continue; fi
            echo "wait ${settle[$m]}"
            # The printer's demonstration takes a while to print.
            if [ "$m" -eq 4 ] && [ "$p" -eq 2 ]; then echo "wait 6"; fi
            echo "state"
            n=$((n + 1))
            echo "png $OUT/$(printf 'm%d-p%02d' "$m" "$p").png"
            if [ "$m" -eq 3 ] && { [ "$p" -eq 5 ] || [ "$p" -eq 8 ] || [ "$p" -ge 14 ]; }; then
                echo "key PgDn"; echo "wait 0.1"
            fi
            echo "key PgDn"
        done
    done
    echo "wait 0.5"; echo "state"; echo "png $OUT/m8-p01.png"
    echo "key Esc"; echo "wait 0.5"; echo "state"; echo "png $OUT/menu.png"
    echo "key Enter"; echo "wait 0.5"; echo "state"
}
run whole_course < <(course_script)
expect_status 0

states=$(grep '^state ' "$last")
# Every module's pages were reached in order.
for m in 1 2 3 4 5 6 7; do
    for ((p = 1; p <= ${pages[$m]}; p++)); do
        if [ "$m" -eq 3 ] && [ "$p" -eq 11 ]; then continue; fi
        grep -q "^state module $m page $p " <<<"$states" || { echo "FAIL: module $m page $p never shown"; failures=$((failures + 1)); }
    done
done
# No fatal stop: mode 6 only on the closing page.
if grep '^state ' "$last" | grep ' mode 6 ' | grep -qv '^state module 8 page 1 '; then
    echo "FAIL: mode 6 outside the closing page:"; grep ' mode 6 ' "$last"; failures=$((failures + 1))
fi
tail -3 <<<"$states" | head -1 | grep -q '^state module 8 page 1 ' || { echo "FAIL: closing page not reached: $(tail -3 <<<"$states" | head -1)"; failures=$((failures + 1)); }
tail -2 <<<"$states" | head -1 | grep -q '^state module 8 page 2 mode 7 ' || { echo "FAIL: menu: $(tail -2 <<<"$states" | head -1)"; failures=$((failures + 1)); }
tail -1 <<<"$states" | grep -q '^state module 2 page 1 ' || { echo "FAIL: back by the menu: $(tail -1 <<<"$states")"; failures=$((failures + 1)); }
finish
