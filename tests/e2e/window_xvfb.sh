#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The window under a virtual X server shows, pixel for pixel, what the headless host's
# picture of the same screen shows: the start screen in colour and in monochrome, and the
# course menu after Esc pressed in the window.
source "$(dirname "$0")/lib.sh" "$@"
HERE=$(dirname "$0")

for tool in Xvfb xwd xdotool python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed"
        exit 0
    fi
done

# The screen is exactly the window's size, so the window (no window manager) covers it.
WIDTH=672
HEIGHT=432
display=""
for n in $(seq 70 99); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        display=":$n"
        break
    fi
done
[ -n "$display" ] || { echo "skipped: no free X display"; exit 0; }
Xvfb "$display" -screen 0 "${WIDTH}x${HEIGHT}x24" -nolisten tcp >"$OUT/xvfb.log" 2>&1 &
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

CLOCK="1985-06-03 09:00:00"
# SDL's own libraries keep a little memory to the end; that is not ours to report.
export ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0

# window_matches NAME PICTURE SECONDS [options] [-- KEYS-AT SECONDS KEY]: starts the window,
# presses KEY after its seconds, and from SECONDS on takes up to 8 screenshots 0.15 s apart;
# one must match the picture (the blink and cursor phases go by real time).
window_matches() {
    local name=$1 picture=$2 at=$3
    shift 3
    local opts=() key="" keyAt=""
    while [ $# -gt 0 ]; do
        if [ "$1" = "--" ]; then keyAt=$2; key=$3; break; fi
        opts+=("$1")
        shift
    done
    DISPLAY=$display SDL_AUDIODRIVER=dummy "$PROGRAM" --window --no-sound --data "$DATA" \
        --clock "$CLOCK" "${opts[@]}" >"$OUT/$name.window.out" 2>"$OUT/$name.window.err" &
    window=$!
    DISPLAY=$display xdotool mousemove $((WIDTH / 2)) $((HEIGHT / 2))
    if [ -n "$key" ]; then
        sleep "$keyAt"
        DISPLAY=$display xdotool key "$key"
        sleep "$(python3 -c "print(max(0, $at - $keyAt))")"
    else
        sleep "$at"
    fi
    local matched=0
    for shot in 1 2 3 4 5 6 7 8; do
        DISPLAY=$display xwd -root -silent >"$OUT/$name.xwd"
        if python3 "$HERE/window_compare.py" "$OUT/$name.xwd" "$picture" >"$OUT/$name.compare" 2>&1; then
            matched=1
            break
        fi
        sleep 0.15
    done
    kill "$window" 2>/dev/null
    wait "$window" 2>/dev/null
    window=""
    if [ "$matched" != 1 ]; then
        echo "FAIL: window $name differs from $picture: $(cat "$OUT/$name.compare")"
        failures=$((failures + 1))
    fi
}

# The title stands still from 4.5 s to 9 s of the start: pictures taken there match even when
# a busy machine starts the window a little late.
run start <<S
wait 6
png $OUT/start.png
S
expect_status 0
window_matches start "$OUT/start.png" 6

run mono --mono <<S
wait 6
png $OUT/mono.png
S
expect_status 0
window_matches mono "$OUT/mono.png" 6 --mono

run menu <<S
wait 12
key Esc
wait 1.5
png $OUT/menu.png
S
expect_status 0
window_matches menu "$OUT/menu.png" 13.5 -- 12 Escape

finish
