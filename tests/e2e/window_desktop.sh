#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The window on a 1920 x 1080 desktop as a user meets it: it opens at 2x, centred, with its
# title (the host keys, Ctrl+] ones included) in UTF-8 for the desktop.
source "$(dirname "$0")/lib.sh" "$@"

for tool in Xvfb xdotool xwininfo xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed"
        exit 0
    fi
done
display=""
for n in $(seq 40 69); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        display=":$n"
        break
    fi
done
[ -n "$display" ] || { echo "skipped: no free X display"; exit 0; }
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$OUT/xvfb.log" 2>&1 &
xvfb=$!
window=""
cleanup() {
    [ -n "$window" ] && kill "$window" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
}
trap cleanup EXIT
for _ in $(seq 50); do
    DISPLAY=$display xdotool getmouselocation >/dev/null 2>&1 && break
    sleep 0.1
done
export ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0

DISPLAY=$display SDL_AUDIODRIVER=dummy "$PROGRAM" --window --no-sound --data "$DATA" \
    >"$OUT/window.out" 2>"$OUT/window.err" &
window=$!
id=""
for _ in $(seq 100); do
    id=$(DISPLAY=$display xdotool search --name '^pcprimer' 2>/dev/null | head -1)
    [ -n "$id" ] && break
    sleep 0.1
done
if [ -z "$id" ]; then
    echo "FAIL: no window appeared"
    exit 1
fi
sleep 0.5
DISPLAY=$display xwininfo -id "$id" >"$OUT/xwininfo.txt"
DISPLAY=$display xprop -id "$id" >"$OUT/xprop.txt"
last="$OUT/xwininfo.txt"
expect_line "  Width: 1344"
expect_line "  Height: 864"
expect_line "  Absolute upper-left X:  288"
expect_line "  Absolute upper-left Y:  108"
if ! grep -qF '_NET_WM_NAME(UTF8_STRING) = "pcprimer — PgDn next' "$OUT/xprop.txt"; then
    echo "FAIL ($OUT/xprop.txt): no UTF-8 title"
    failures=$((failures + 1))
fi
if ! grep -F '_NET_WM_NAME' "$OUT/xprop.txt" | grep -qF 'Ctrl+] then c Caps Lock, n Num Lock, s Scroll Lock'; then
    echo "FAIL ($OUT/xprop.txt): the title does not name the Ctrl+] keys"
    failures=$((failures + 1))
fi
if [ -s "$OUT/window.err" ]; then
    echo "FAIL: the window said something on standard error:"
    cat "$OUT/window.err"
    failures=$((failures + 1))
fi
finish
