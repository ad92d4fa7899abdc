#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# On a monochrome display the practice cursors have the monochrome shapes from the start and
# show in pictures as the bottom rows of their cell.
source "$(dirname "$0")/lib.sh" "$@"

# cursor_lit PICTURE ROW COLUMN: the pixel rows of that cell that are lit, as "y,y,..."
cursor_lit() {
    python3 - "$1" "$2" "$3" "$(dirname "$0")" <<'P'
import sys
sys.path.insert(0, sys.argv[4])
from window_compare import read_png
width, height, rows = read_png(sys.argv[1])
border = (width - 640) // 2
row, column = int(sys.argv[2]), int(sys.argv[3])
lit = []
for y in range(16):
    line = rows[border + (row - 1) * 16 + y]
    x = border + (column - 1) * 8
    if any(line[x + i] != 0 for i in range(8)):
        lit.append(str(y))
print(",".join(lit))
P
}

menu_to() { # menu_to N: from the start into the module N entries below the first
    echo "wait 10"; echo "key Esc"; echo "wait 0.3"
    for _ in $(seq "$1"); do echo "key Down"; done
    echo "key Enter"; echo "wait 0.5"
}

# Module 5, page 4 after its demonstration: the cursor stands on a blank cell.
run editing --mono < <(
    menu_to 3
    echo "key PgDn"; echo "wait 0.3"; echo "key PgDn"; echo "wait 0.3"; echo "key PgDn"; echo "wait 20"
    echo "cursor"; echo "png $OUT/editing.png"
    echo "key Ins"; echo "cursor"; echo "png $OUT/editing-insert.png"
)
expect_status 0
expect_line "cursor 15 8 on 12 13"
expect_line "cursor 15 8 on 10 13"
lit=$(cursor_lit "$OUT/editing.png" 15 8)
[ "$lit" = "13,14,15" ] || { echo "FAIL: editing cursor rows '$lit'"; failures=$((failures + 1)); }
lit=$(cursor_lit "$OUT/editing-insert.png" 15 8)
[ "$lit" = "11,12,13,14,15" ] || { echo "FAIL: insert cursor rows '$lit'"; failures=$((failures + 1)); }

# Module 7: the imitated DOS prompt and the BASIC practice line, before any key.
run basic --mono < <(
    menu_to 5
    echo "key PgDn"; echo "wait 4"; echo "key PgDn"; echo "wait 4"; echo "key PgDn"; echo "wait 0.3"
    echo "key PgDn"; echo "wait 0.3"; echo "cursor"
    echo "type basic"; echo "key Enter"; echo "wait 0.3"; echo "cursor"; echo "png $OUT/basic.png"
)
expect_status 0
[ "$(block 1 cursor | cut -d' ' -f4-)" = "on 12 13" ] || { echo "FAIL: DOS prompt cursor: $(block 1 cursor)"; failures=$((failures + 1)); }
[ "$(block 2 cursor | cut -d' ' -f4-)" = "on 12 13" ] || { echo "FAIL: BASIC line cursor: $(block 2 cursor)"; failures=$((failures + 1)); }
read -r _ r c _ < <(block 2 cursor)
lit=$(cursor_lit "$OUT/basic.png" "$r" "$c")
[ "$lit" = "13,14,15" ] || { echo "FAIL: BASIC cursor rows '$lit'"; failures=$((failures + 1)); }
finish
