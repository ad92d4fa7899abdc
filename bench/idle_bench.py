#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""CPU and wake-ups while the course waits, state by state, on both real-time hosts, with a
generic PC emulator idling at its DOS prompt as the yardstick in the same run.

    bench/idle_bench.py PROGRAM DATA_DIR [--seconds S] [--states NAME,...] [--no-window]
                        [--no-terminal] [--no-reference]

For each state the course is started afresh and led there with keys (the terminal host on a
pseudo-terminal of its own, the window host under Xvfb driven by xdotool); then CPU is taken
from /proc over S seconds (20 by default) as a share of one core, and wake-ups as the context
switches of all the process's threads per second. The reference (Debian's `dosbox`, if it
is installed) idles at its prompt under the same Xvfb, with SDL_AUDIODRIVER=dummy, while the
window states run. Sound is on (SDL's dummy audio driver), as a learner has it."""
import argparse
import fcntl
import glob
import os
import pty
import select
import shutil
import statistics
import struct
import subprocess
import sys
import termios
import threading
import time

TICK = os.sysconf("SC_CLK_TCK")

# Keys by name: the bytes a terminal sends, and the X key name.
KEYS = {
    "Esc": (b"\x1b", "Escape"), "Down": (b"\x1b[B", "Down"), "Up": (b"\x1b[A", "Up"),
    "Enter": (b"\r", "Return"), "PgDn": (b"\x1b[6~", "Next"), "F6": (b"\x1b[17~", "F6"),
    # The terminal host's stand-in for the lock keys a terminal does not report.
    "CapsLock": (b"\x1dc", "Caps_Lock"), "NumLock": (b"\x1dn", "Num_Lock"),
    "A": (b"a", "a"),
}


def keys(*names, gap=0.4):
    return [(n, gap) for n in names]


def pages(n, gap):
    return [("PgDn", gap)] * n


def typed(text):
    return [("type:" + text, 0.6)]


MENU = lambda downs: keys("Esc") + keys(*(["Down"] * downs), gap=0.2) + keys("Enter", gap=0.8)

# name -> (steps after the start screens, seconds to measure at most)
STATES = {
    "module 1 page 1": ([], None),
    "course menu": (keys("Esc", gap=1.0), None),
    "DOS lesson page (waits for a key)": (MENU(4), None),
    "key practice (key lit)": (MENU(1) + pages(4, 0.6) + keys("CapsLock", "CapsLock", gap=0.6)
                                + pages(4, 0.6) + keys("NumLock", "NumLock", gap=0.6)
                                + pages(6, 0.6) + keys("A", gap=0.5), 14),
    "printer animation": (MENU(2) + keys("PgDn", gap=1.0), 12),
    "editor with the marches": (MENU(3) + pages(16, 0.15) + [("wait", 22)] + keys("F6", gap=1.0),
                                None),
    "DOS prompt": (MENU(4) + pages(15, 0.4) + keys("Enter", "Enter", gap=0.5), None),
    "BASIC prompt": (MENU(5) + [("PgDn", 4.5), ("PgDn", 4.5)] + pages(2, 0.5) + typed("dir")
                     + keys("Enter", gap=0.5) + typed("basic") + keys("Enter", gap=1.0), None),
}


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def switches(pid):
    """Context switches so far, thread by thread."""
    counts = {}
    for status in glob.glob(f"/proc/{pid}/task/*/status"):
        total = 0
        try:
            with open(status) as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except OSError:
            continue
        counts[status.split("/")[4]] = total
    return counts


def measure(pid, seconds):
    """CPU as a share of one core, and context switches a second, over the next seconds. The
    threads are looked at five times a second, so a thread that ends meanwhile (the audio
    device's, closed after a sound) takes its count with it only since its last look, and one
    that starts counts from nothing."""
    c0, t0 = cpu_seconds(pid), time.monotonic()
    seen = switches(pid)
    woke = 0
    while True:
        left = t0 + seconds - time.monotonic()
        if left <= 0:
            break
        time.sleep(min(0.2, left))
        for tid, n in switches(pid).items():
            woke += n - seen.get(tid, 0)
            seen[tid] = n
    t = time.monotonic() - t0
    return (cpu_seconds(pid) - c0) / t * 100, woke / t


class Drain(threading.Thread):
    def __init__(self, fd):
        super().__init__(daemon=True)
        self.fd = fd

    def run(self):
        while True:
            try:
                r, _, _ = select.select([self.fd], [], [], 0.5)
                if r and not os.read(self.fd, 65536):
                    return
            except OSError:
                return


def run_terminal(program, data, steps, seconds):
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm-256color"
        os.environ["SDL_AUDIODRIVER"] = "dummy"
        os.execv(program, [program, "--terminal", "--data", data])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 100, 0, 0))
    Drain(fd).start()
    time.sleep(10.5)
    for name, gap in steps:
        if name == "wait":
            time.sleep(gap)
            continue
        if name.startswith("type:"):
            for ch in name[5:]:
                os.write(fd, ch.encode())
                time.sleep(0.1)
        else:
            os.write(fd, KEYS[name][0])
        time.sleep(gap)
    time.sleep(1)
    result = measure(pid, seconds)
    os.write(fd, b"\x11")  # Ctrl+Q
    time.sleep(0.3)
    try:
        os.kill(pid, 15)
        os.waitpid(pid, 0)
    except (ProcessLookupError, ChildProcessError):
        pass
    return result


def run_window(program, data, steps, seconds, env):
    proc = subprocess.Popen([program, "--window", "--data", data], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
    subprocess.run(["xdotool", "mousemove", "1300", "500"], env=env)
    time.sleep(9.5)
    for name, gap in steps:
        if name == "wait":
            time.sleep(gap)
            continue
        if name.startswith("type:"):
            subprocess.run(["xdotool", "type", "--delay", "100", name[5:]], env=env)
        else:
            subprocess.run(["xdotool", "key", KEYS[name][1]], env=env)
        time.sleep(gap)
    time.sleep(1)
    result = measure(proc.pid, seconds)
    proc.terminate()
    proc.wait(timeout=5)
    return result


def main():
    p = argparse.ArgumentParser()
    p.add_argument("program")
    p.add_argument("data")
    p.add_argument("--seconds", type=float, default=20)
    p.add_argument("--states", default=",".join(STATES))
    p.add_argument("--no-window", action="store_true")
    p.add_argument("--no-terminal", action="store_true")
    p.add_argument("--no-reference", action="store_true")
    a = p.parse_args()
    names = [n for n in a.states.split(",") if n]
    program = os.path.realpath(a.program)
    data = os.path.realpath(a.data)

    results = {}
    threads = []
    if not a.no_terminal:
        def terminal_states():
            # Each state in a process of its own, two at a time.
            def one(n):
                steps, limit = STATES[n]
                results[("terminal", n)] = run_terminal(program, data, steps,
                                                        min(a.seconds, limit or a.seconds))
            for i in range(0, len(names), 2):
                ts = [threading.Thread(target=one, args=(n,)) for n in names[i:i + 2]]
                for t in ts:
                    t.start()
                for t in ts:
                    t.join()
        threads.append(threading.Thread(target=terminal_states))
        threads[-1].start()

    xvfb = reference = None
    if not a.no_window and shutil.which("Xvfb") and shutil.which("xdotool"):
        display = next(f":{n}" for n in range(70, 100)
                       if not os.path.exists(f"/tmp/.X11-unix/X{n}")
                       and not os.path.exists(f"/tmp/.X{n}-lock"))
        xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "2600x1000x24", "-nolisten",
                                 "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
        time.sleep(1.5)
        if not a.no_reference and shutil.which("dosbox"):
            # At its prompt, in a corner the course's window does not reach.
            reference = subprocess.Popen(["dosbox"], env=dict(env, SDL_VIDEO_WINDOW_POS="0,0"),
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                         cwd="/tmp")
        try:
            for n in names:
                steps, limit = STATES[n]
                seconds = min(a.seconds, limit or a.seconds)
                if reference is not None:
                    box = {}
                    t = threading.Thread(target=lambda: box.update(
                        r=run_window(program, data, steps, seconds, env)))
                    t.start()
                    # The reference over the same seconds as the window's measurement.
                    time.sleep(10.5 + sum(g + (0.1 * (len(k) - 5) if k.startswith("type:") else 0)
                                          for k, g in steps) + 1)
                    results[("reference", n)] = measure(reference.pid, seconds)
                    t.join()
                    results[("window", n)] = box["r"]
                else:
                    results[("window", n)] = run_window(program, data, steps, seconds, env)
        finally:
            if reference is not None:
                reference.terminate()
                reference.wait()
            xvfb.terminate()
            xvfb.wait()
    for t in threads:
        t.join()

    print(f"{'state':34} {'host':10} {'CPU % of a core':>16} {'wake-ups/s':>11} "
          f"{'CPU vs ref':>11} {'wake-ups vs ref':>16}")
    for n in names:
        ref = results.get(("reference", n))
        for host in ("terminal", "window", "reference"):
            r = results.get((host, n))
            if r is None:
                continue
            ratio = (f"{r[0] / ref[0]:.3f}" if ref and ref[0] > 0 else "-",
                     f"{r[1] / ref[1]:.3f}" if ref and ref[1] > 0 else "-")
            print(f"{n:34} {host:10} {r[0]:16.2f} {r[1]:11.1f} {ratio[0]:>11} {ratio[1]:>16}")
    for host in ("terminal", "window", "reference"):
        vals = [results[(host, n)] for n in names if (host, n) in results]
        if vals:
            print(f"median over the states, {host}: CPU "
                  f"{statistics.median(v[0] for v in vals):.2f} %, wake-ups "
                  f"{statistics.median(v[1] for v in vals):.1f}/s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
