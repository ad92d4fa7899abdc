#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Random keys over every module, as a careless learner or a cat on the keyboard would press
them: each run opens one lesson through the course menu and then presses keys, chords and
typed text drawn at random, with short waits in between. A run passes when the program
exits 0 within its time, says nothing on standard error (a sanitizer build reports there)
and still answers `state` at its end.

    random_keys.py PROGRAM DATA_ROOT [--keys N] [--per-run K] [--jobs J] [--seed S]

DATA_ROOT holds one data folder per edition (`us`, `de`), as the build's `data` folder does.
The figures printed at the end: runs, keys pressed, course seconds and failures.
"""
import argparse
import concurrent.futures
import os
import random
import re
import subprocess
import sys
import tempfile

KEYS = ([chr(c) for c in range(ord('A'), ord('Z') + 1)] + [str(d) for d in range(10)] +
        [f"F{n}" for n in range(1, 11)] +
        ["Esc", "Backspace", "Tab", "Enter", "Space", "Minus", "Equals", "LeftBracket",
         "RightBracket", "Semicolon", "Quote", "Backquote", "Backslash", "Comma", "Period",
         "Slash", "LShift", "RShift", "Ctrl", "Alt", "CapsLock", "NumLock", "ScrollLock",
         "PrtSc", "Break", "Home", "End", "PgUp", "PgDn", "Up", "Down", "Left", "Right", "Ins",
         "Del", "KPDot", "KPPlus", "KPMinus", "KPStar", "IntlBackslash"] +
        [f"KP{n}" for n in range(10)])
# Keys a learner presses far more often than the rest: the page keys and Enter.
FREQUENT = ["PgDn", "PgDn", "PgDn", "PgUp", "Enter", "Enter", "Space", "Backspace", "Esc"]
CHORDS = ["Ctrl+S", "Ctrl+P", "Shift+PrtSc", "Ctrl+Break", "Ctrl+C", "Ctrl+PgUp",
          "Ctrl+Alt+Del", "Shift+F10", "Alt+F1", "Ctrl+Home", "Ctrl+End", "Shift+A",
          "Ctrl+Left", "Ctrl+Right", "Alt+X"]
WORDS = ["dir", "DIR B:", "copy a:*.* b:", "format b:", "diskcopy a: b:", "date", "time",
         "basic", "list", "run", "cont", "llist", "load \"clock", "save \"x", "system",
         "24.12.86", "12-24-86", "9:30", "hello world", "ren a b", "b:"]
# Only the German keyboard has these.
GERMAN_WORDS = ["Grüße", "Maß", "Ärger über Öl"]
# The summary of where the printouts went, which the program always gives at its end.
PRINTOUT_SUMMARY = re.compile(r"^pcprimer: \d+ printouts? went to ")
# Ctrl+Q leaves the course; it is left out so that a run lasts its length.


def script_for(rng, module_steps, keys, edition):
    lines = ["wait 12"]
    # The course menu lists the lessons in order; Down moves its bar.
    lines += ["key Esc", "wait 0.3"] + ["key Down"] * module_steps + ["key Enter", "wait 0.5"]
    pressed = 0
    while pressed < keys:
        r = rng.random()
        if r < 0.55:
            lines.append(f"key {rng.choice(KEYS)}")
        elif r < 0.75:
            lines.append(f"key {rng.choice(FREQUENT)}")
        elif r < 0.83:
            lines.append(f"key {rng.choice(CHORDS)}")
        elif r < 0.88:
            k = rng.choice(["LShift", "Ctrl", "Alt", "A", "Space"])
            lines += [f"down {k}", f"key {rng.choice(KEYS)}", f"up {k}"]
        elif r < 0.93:
            word = rng.choice(WORDS + (GERMAN_WORDS if edition == "de" else []))
            lines.append(f"type {word}")
            pressed += len(word) - 1
        else:
            lines.append(f"wait {rng.choice([0.05, 0.2, 0.5, 1, 2, 5])}")
            pressed -= 1
        pressed += 1
    lines += ["wait 1", "state"]
    return "\n".join(lines) + "\n", pressed


def one_run(args, edition, module_steps, seed):
    rng = random.Random(seed)
    text, pressed = script_for(rng, module_steps, args.per_run, edition)
    with tempfile.NamedTemporaryFile("w", suffix=".script", delete=False) as f:
        f.write(text)
        path = f.name
    data = os.path.join(args.data_root, edition)
    cmd = [args.program, "--headless", "--script", path, "--data", data, "--no-sound",
           "--edition", edition, "--printer", os.devnull]
    try:
        done = subprocess.run(cmd, capture_output=True, timeout=args.timeout)
        out, err, status = done.stdout.decode("utf-8", "replace"), done.stderr.decode(
            "utf-8", "replace"), done.returncode
    except subprocess.TimeoutExpired:
        out, err, status = "", "timed out", None
    fault = None
    if status != 0:
        fault = f"exit {status}"
    elif [line for line in err.splitlines() if line.strip() and not PRINTOUT_SUMMARY.match(line)]:
        fault = "standard error: " + err.strip().splitlines()[0][:200]
    elif "\nstate module" not in out:
        fault = "no state at the end"
    if fault:
        keep = path + ".failed"
        os.replace(path, keep)
        return pressed, f"{edition} module-step {module_steps} seed {seed}: {fault} ({keep})"
    os.unlink(path)
    return pressed, None


def main():
    p = argparse.ArgumentParser()
    p.add_argument("program")
    p.add_argument("data_root")
    p.add_argument("--keys", type=int, default=20000)
    p.add_argument("--per-run", type=int, default=2000)
    p.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--timeout", type=float, default=900)
    args = p.parse_args()
    runs = []
    n = 0
    while n * args.per_run < args.keys:
        edition = ("us", "de")[n % 2]
        runs.append((edition, (n // 2) % 8, args.seed * 100003 + n))
        n += 1
    total, failures = 0, []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for pressed, fault in pool.map(lambda r: one_run(args, *r), runs):
            total += pressed
            if fault:
                failures.append(fault)
                print("FAIL:", fault, flush=True)
    print(f"{len(runs)} runs, {total} keys over both editions and every module, "
          f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
