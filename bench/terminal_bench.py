#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Measures the terminal host: time from start to the first screen drawn, CPU used while a page
waits for a key, and resident memory. Runs the program on a pseudo-terminal of its own.

    bench/terminal_bench.py build/release/pcprimer [--runs N] [--idle-seconds S]

Prints each measurement and the median over the runs."""
import argparse
import fcntl
import os
import pty
import select
import statistics
import struct
import sys
import termios
import time

CLK_TCK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLK_TCK


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def drain(fd, seconds):
    end = time.monotonic() + seconds
    out = b""
    while time.monotonic() < end:
        r, _, _ = select.select([fd], [], [], max(0.0, end - time.monotonic()))
        if r:
            try:
                out += os.read(fd, 65536)
            except OSError:
                break
    return out


def one_run(program, data, idle_seconds, page_keys):
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm-256color"
        args = [program, "--terminal", "--no-sound"]
        if data:
            args += ["--data", data]
        os.execv(program, args)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 100, 0, 0))
    start = time.monotonic()
    seen = b""
    first = None
    # The first screen: the alternate screen entered and a good part of a screen of cells sent.
    while time.monotonic() - start < 5:
        r, _, _ = select.select([fd], [], [], 0.05)
        if r:
            seen += os.read(fd, 65536)
            if b"\x1b[?1049h" in seen and len(seen) > 2000:
                first = time.monotonic() - start
                break
    # Let the start screens run out (about 9 s), then go to a page that waits for a key.
    drain(fd, 10)
    for key in page_keys:
        os.write(fd, key)
        drain(fd, 0.5)
    drain(fd, 1)
    cpu0 = cpu_seconds(pid)
    t0 = time.monotonic()
    drain(fd, idle_seconds)
    cpu = (cpu_seconds(pid) - cpu0) / (time.monotonic() - t0) * 100
    rss = rss_kib(pid) / 1024
    os.write(fd, b"\x11")  # Ctrl+Q
    drain(fd, 0.5)
    try:
        os.waitpid(pid, 0)
    except ChildProcessError:
        pass
    return first, cpu, rss


def main():
    p = argparse.ArgumentParser()
    p.add_argument("program")
    p.add_argument("--data")
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--idle-seconds", type=float, default=10)
    a = p.parse_args()
    # From module 1 the menu, then the closing page (item 7), which waits for a key.
    keys = [b"\x1b", b"\x1b[A", b"\r"]
    firsts, cpus, rsss = [], [], []
    for i in range(a.runs):
        first, cpu, rss = one_run(a.program, a.data, a.idle_seconds, keys)
        print(f"run {i + 1}: first screen {first * 1000 if first else float('nan'):.1f} ms, "
              f"idle CPU {cpu:.2f} % of a core, resident {rss:.1f} MB", flush=True)
        if first:
            firsts.append(first * 1000)
        cpus.append(cpu)
        rsss.append(rss)
    print(f"median: first screen {statistics.median(firsts) if firsts else float('nan'):.1f} ms, "
          f"idle CPU {statistics.median(cpus):.2f} %, resident {statistics.median(rsss):.1f} MB")


if __name__ == "__main__":
    sys.exit(main())
