#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The window starts no helper processes of its own: with no session bus running, nothing
# starts one (a dbus-launch on PATH that leaves a mark if it is ever run stays unrun), with
# and without sound, and the program has no child process while it runs.
source "$(dirname "$0")/lib.sh" "$@"

if ! command -v Xvfb >/dev/null; then
    echo "skipped: Xvfb is not installed"
    exit 0
fi
display=""
for n in $(seq 70 99); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        display=":$n"
        break
    fi
done
[ -n "$display" ] || { echo "skipped: no free X display"; exit 0; }
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >"$OUT/xvfb.log" 2>&1 &
xvfb=$!
window=""
cleanup() {
    [ -n "$window" ] && kill "$window" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
}
trap cleanup EXIT
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
done
sleep 0.3

# A dbus-launch (and a dbus-daemon) that only leave a mark.
mkdir -p "$OUT/bin" "$OUT/home"
for helper in dbus-launch dbus-daemon; do
    printf '#!/bin/sh\necho "$0 $*" >>"%s/helpers-run"\nexit 1\n' "$OUT" >"$OUT/bin/$helper"
    chmod +x "$OUT/bin/$helper"
done
rm -f "$OUT/helpers-run"
export ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0

for sound in --no-sound ""; do
    env -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR PATH="$OUT/bin:$PATH" HOME="$OUT/home" \
        DISPLAY=$display "$PROGRAM" --window $sound --data "$DATA" \
        >"$OUT/window.out" 2>"$OUT/window.err" &
    window=$!
    children=""
    for _ in $(seq 20); do
        sleep 0.1
        children+=$(ps -o pid= --ppid "$window" 2>/dev/null)
    done
    kill "$window" 2>/dev/null
    wait "$window" 2>/dev/null
    window=""
    if [ -n "$children" ]; then
        echo "FAIL (${sound:-with sound}): the program started child processes: $children"
        failures=$((failures + 1))
    fi
done
if [ -e "$OUT/helpers-run" ]; then
    echo "FAIL: a helper was started:"
    cat "$OUT/helpers-run"
    failures=$((failures + 1))
fi
finish
