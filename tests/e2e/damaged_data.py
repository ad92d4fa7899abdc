#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Damages every course data file of both editions and runs the headless course on each copy.

Every damaged run must be reported as damaged data: a line "pcprimer: course data: FILE: ..."
on standard error naming the damaged file (alone or among the files the fault concerns,
"FILE, OTHER: ..."), exit status 1, and, when the script got as far as showing the screen,
the course's stop message on it. A blank or wrong page, exit 0, a crash or a hang fails.

Two sweeps per edition:
  * the data as coursec writes it, with its checksum list: every file (the list and the
    component images included) emptied, cut to half, replaced by random bytes of its size, and
    single bytes changed at a sample of positions; found at start-up;
  * the same data made by hand (no checksum list): every table and text file emptied, halved
    or random; found when the module that reads it is loaded (reached through the course
    menu), the monochrome tables on a monochrome display.

usage: damaged_data.py PROGRAM DATA_DIR OUT_DIR [--full] [--jobs N]
  DATA_DIR is one edition's data directory; the editions beside it (us, de) are all swept.
  --full changes every byte of the smaller files and 256 positions of the others (the
  default is a few positions per file, sized for CI).
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

EDITIONS = ("us", "de")
LIST = "CHECKSUM.LST"
RUN_TIMEOUT = 30  # seconds of real time; a damaged run that takes longer hangs

# Module m's files carry the digit m - 1; module 9 holds the start screens.
def module_of(name):
    return int(name[1]) + 1 if len(name) > 2 and name[0] == "C" and name[1].isdigit() else None


def script_for(module):
    """Headless script that reaches `module` and shows the screen a second later."""
    lines = ["wait 1", "screen"] if module == 9 else ["wait 12"]
    if module not in (1, 9):
        # The course menu from module 1: Enter picks module 2, each Down one module more.
        lines += ["key Esc", "wait 0.5"] + ["key Down"] * (module - 2) + ["key Enter"]
    if module != 9:
        lines += ["wait 1", "screen"]
    return "\n".join(lines) + "\n"


def last_screen(out):
    blocks = out.split("screen\n")
    return blocks[-1] if len(blocks) > 1 else None


class Sweep:
    def __init__(self, program, out_dir, jobs):
        self.program = program
        self.out_dir = out_dir
        self.jobs = jobs
        self.failures = []
        self.runs = 0
        self.counts = {}
        self.missed = {}

    def script(self, module):
        path = self.out_dir / ("module%d.script" % module)
        if not path.exists():
            path.write_text(script_for(module))
        return path

    def run(self, data, module, mono):
        args = [self.program, "--headless", "--no-sound", "--data", str(data),
                "--script", str(self.script(module))]
        if mono:
            args.append("--mono")
        try:
            p = subprocess.run(args, capture_output=True, timeout=RUN_TIMEOUT,
                               stdin=subprocess.DEVNULL, encoding="utf-8", errors="replace")
        except subprocess.TimeoutExpired:
            return None, "", "timed out"
        return p.returncode, p.stdout, p.stderr

    def judge(self, case, status, out, err, file, stop_screen):
        """None when the damaged run was reported as damaged data, else why not."""
        if status is None:
            return "hung (no end within %d s)" % RUN_TIMEOUT
        prefix = "pcprimer: course data: "
        named = [l for l in err.splitlines() if l.startswith(prefix) and
                 file in l[len(prefix):].split(": ")[0].split(", ")]
        if not named:
            first = err.splitlines()[0] if err else "nothing on standard error"
            return "exit %d without naming %s (%s)" % (status, file, first)
        if status != 1:
            return "exit status %d" % status
        screen = last_screen(out)
        if screen is not None and screen != stop_screen:
            return "the file was named but the last screen is not the stop message"
        return None

    def case(self, edition, kind, file, data, module, mono, stop_screen):
        status, out, err = self.run(data, module, mono)
        why = self.judge(kind, status, out, err, file, stop_screen)
        shutil.rmtree(data, ignore_errors=True)
        return (edition, kind, file, why)

    def collect(self, results):
        for edition, kind, file, why in results:
            self.runs += 1
            key = kind.split("@")[0]
            self.counts[key] = self.counts.get(key, 0) + 1
            if why:
                self.missed[key] = self.missed.get(key, 0) + 1
                self.failures.append("%s %s %s: %s" % (edition, file, kind, why))


def damaged_copy(good, where, file, damage, keep_list):
    shutil.rmtree(where, ignore_errors=True)
    shutil.copytree(good, where, ignore=shutil.ignore_patterns(".stamp"))
    if not keep_list:
        os.remove(where / LIST)
    path = where / file
    path.write_bytes(damage(path.read_bytes()))
    return where


def damages(size, rng, full):
    """(name, function) pairs: the ways a file of `size` bytes is damaged."""
    out = [("emptied", lambda b: b""),
           ("halved", lambda b: b[: len(b) // 2]),
           ("random", lambda b, s=rng.getrandbits(32): random.Random(s).randbytes(len(b)))]
    if full:
        positions = range(size) if size <= 512 else sorted(rng.sample(range(size), 256))
    else:
        positions = sorted({0, size // 2, size - 1, rng.randrange(size)})
    for at in positions:
        delta = rng.randrange(1, 256)
        out.append(("byte@%d^%02X" % (at, delta),
                    lambda b, at=at, delta=delta: b[:at] + bytes([b[at] ^ delta]) + b[at + 1:]))
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program")
    ap.add_argument("data")
    ap.add_argument("out")
    ap.add_argument("--full", action="store_true")
    ap.add_argument("--jobs", type=int, default=2)
    a = ap.parse_args()
    program = os.path.realpath(a.program)
    root = Path(a.data).resolve().parent
    out = Path(a.out).resolve()
    out.mkdir(parents=True, exist_ok=True)
    sweep = Sweep(program, out, a.jobs)
    rng = random.Random(19)
    started = time.monotonic()

    for edition in EDITIONS:
        good = root / edition
        if not (good / "SCOREADU.CIM").is_file():
            continue
        if not (good / LIST).is_file():
            sweep.failures.append("%s: the data has no %s" % (edition, LIST))
            continue
        # The stop message as a damaged module 1 shows it, and the undamaged course, each
        # module reached as the damaged runs reach it, showing something else.
        stop = damaged_copy(good, out / (edition + "-stop"), "C0PGTBL.COL", lambda b: b"", False)
        status, text, err = sweep.run(stop, 1, False)
        stop_screen = last_screen(text)
        if status != 1 or not stop_screen or not stop_screen.strip() or "C0PGTBL.COL" not in err:
            sweep.failures.append("%s: no stop message for an emptied C0PGTBL.COL (%s)"
                                  % (edition, err.strip()))
            continue
        for module in range(1, 10):
            for mono in (False, True):
                status, text, err = sweep.run(good, module, mono)
                if status != 0 or err or last_screen(text) in (None, stop_screen):
                    sweep.failures.append("%s: the undamaged module %d%s does not run (%s)"
                                          % (edition, module, " (mono)" if mono else "",
                                             err.strip()))

        files = sorted(p.name for p in good.iterdir() if p.is_file() and p.name != ".stamp")
        jobs = []
        n = 0
        for keep_list in (True, False):
            for file in files:
                module = module_of(file)
                if not keep_list and (module is None or file == LIST):
                    continue
                size = (good / file).stat().st_size
                for kind, damage in damages(size, rng, a.full):
                    if not keep_list and kind.startswith("byte@"):
                        continue  # without the list a changed letter is not always a fault
                    n += 1
                    where = out / ("%s-%d" % (edition, n))
                    label = kind + ("" if keep_list else " (no list)")
                    jobs.append((edition, label, file, where, damage, keep_list,
                                 module if not keep_list else 9, file.endswith(".MON")))

        def one(job):
            edition, label, file, where, damage, keep_list, module, mono = job
            data = damaged_copy(good, where, file, damage, keep_list)
            return sweep.case(edition, label, file, data, module, mono, stop_screen)

        with ThreadPoolExecutor(max_workers=a.jobs) as pool:
            sweep.collect(pool.map(one, jobs))
        shutil.rmtree(stop, ignore_errors=True)

    seconds = time.monotonic() - started
    print("damaged runs: %d (%s) in %.1f s" % (
        sweep.runs, ", ".join("%s %d" % kv for kv in sorted(sweep.counts.items())), seconds))
    for f in sweep.failures[:50]:
        print("FAIL:", f)
    if len(sweep.failures) > 50:
        print("... and %d more" % (len(sweep.failures) - 50))
    if sweep.failures or sweep.runs == 0:
        print("%d damaged run(s) not reported as damaged data (%s)" % (
            len(sweep.failures), ", ".join("%s %d" % kv for kv in sorted(sweep.missed.items()))))
        return 1
    print("every damaged run was reported as damaged data")
    return 0


if __name__ == "__main__":
    sys.exit(main())
