#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
# The window host under a virtual X server: CPU while a page waits, resident memory, time
# from start to the first frame, and from a key press to the frame that shows it. Prints the
# medians of a few runs. Usage: window_bench.py PROGRAM DATA_DIR [RUNS]
# Screenshots (xwd) take a few milliseconds themselves, so both times are upper bounds.
import os
import shutil
import statistics
import subprocess
import sys
import time

WIDTH, HEIGHT = 672, 432
TICK = os.sysconf("SC_CLK_TCK")


def free_display():
    for n in range(70, 100):
        if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
            return ":%d" % n
    raise SystemExit("no free X display")


def shot(env):
    return subprocess.run(["xwd", "-root", "-silent"], env=env, capture_output=True).stdout


def pixels(dump):
    return dump[-WIDTH * HEIGHT * 4:]


def cpu_seconds(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def rss_mb(pid):
    for line in open("/proc/%d/status" % pid):
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) / 1024
    return 0.0


def one_run(program, data, env):
    blank = pixels(shot(env))
    started = time.monotonic()
    proc = subprocess.Popen([program, "--window", "--no-sound", "--data", data,
                             "--clock", "1985-06-03 09:00:00"], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    first_frame = None
    while time.monotonic() - started < 5:
        if pixels(shot(env)) != blank:
            first_frame = time.monotonic() - started
            break
    # The opening pages wait for their time: module 1's first page waits about 24 s.
    time.sleep(max(0.0, 11.0 - (time.monotonic() - started)))
    subprocess.run(["xdotool", "mousemove", str(WIDTH // 2), str(HEIGHT // 2)], env=env)
    before_cpu, before_at = cpu_seconds(proc.pid), time.monotonic()
    time.sleep(5)
    idle_cpu = (cpu_seconds(proc.pid) - before_cpu) / (time.monotonic() - before_at) * 100
    rss = rss_mb(proc.pid)
    # On the course menu, Down moves the highlight at once.
    subprocess.run(["xdotool", "key", "Escape"], env=env)
    time.sleep(1.5)
    screen = pixels(shot(env))
    pressed = time.monotonic()
    subprocess.run(["xdotool", "key", "Down"], env=env)
    key_frame = None
    while time.monotonic() - pressed < 2:
        if pixels(shot(env)) != screen:
            key_frame = time.monotonic() - pressed
            break
    proc.terminate()
    proc.wait(timeout=5)
    return first_frame, idle_cpu, rss, key_frame


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    for tool in ("Xvfb", "xwd", "xdotool"):
        if shutil.which(tool) is None:
            print("skipped: %s is not installed" % tool)
            return 0
    program, data = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    display = free_display()
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "%dx%dx24" % (WIDTH, HEIGHT),
                             "-nolisten", "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    try:
        for _ in range(50):
            if subprocess.run(["xdotool", "getmouselocation"], env=env,
                              capture_output=True).returncode == 0:
                break
            time.sleep(0.1)
        results = [one_run(program, data, env) for _ in range(runs)]
    finally:
        xvfb.terminate()
        xvfb.wait()

    def tool_ms(argv):
        times = []
        for _ in range(5):
            at = time.monotonic()
            subprocess.run(argv, env=env, capture_output=True)
            times.append((time.monotonic() - at) * 1000)
        return statistics.median(times)

    xvfb2 = None
    overhead = ""
    try:
        xvfb2 = subprocess.Popen(["Xvfb", display, "-screen", "0", "%dx%dx24" % (WIDTH, HEIGHT),
                                  "-nolisten", "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)
        overhead = "(one screenshot takes %.1f ms, one xdotool call %.1f ms)" % (
            tool_ms(["xwd", "-root", "-silent"]), tool_ms(["xdotool", "key", "shift"]))
    finally:
        if xvfb2:
            xvfb2.terminate()
            xvfb2.wait()

    def median(i):
        values = [r[i] for r in results if r[i] is not None]
        return statistics.median(values) if values else float("nan")

    print("runs: %d %s" % (runs, overhead))
    print("start to first frame: %.1f ms (target under 100)" % (median(0) * 1000))
    print("CPU while a page waits: %.2f %% of a core (target under 1)" % median(1))
    print("resident memory: %.1f MB (target under 80)" % median(2))
    print("key to frame: %.1f ms (target within a frame, 16.7; includes the screenshot)"
          % (median(3) * 1000))
    return 0


if __name__ == "__main__":
    sys.exit(main())
