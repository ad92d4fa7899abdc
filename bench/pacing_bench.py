#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""On time: the printer lesson's clicks and frames, and the typing demonstration, on the
real-time hosts against the headless host.

    bench/pacing_bench.py PROGRAM DATA_DIR [--runs N] [--no-window]

Clicks: the terminal host plays the printer animation with SDL's disk audio driver; the
recorded samples give each click's start (the samples are placed by course time, so the disk
driver's own clock, which only paces the writing, does not move them as long as it runs no
faster than real time: it is set a little slower); their spacing is compared with the timer
tick at which the headless host starts each click (54.9 ms). Frames:
the terminal output is timestamped as it arrives and grouped into frames (a pause of over
2 ms ends one). Typing demonstration (module 5 page 17): from the page key to the last change
of the screen, on the headless host (virtual time), the terminal host (its output) and the
window host under Xvfb (screenshots compared with the headless host's picture of the end)."""
import argparse
import array
import fcntl
import os
import pty
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

TICK_MS = 1000 / 18.2065
RATE = 48000

MENU_KEYS = {"Esc": b"\x1b", "Down": b"\x1b[B", "Enter": b"\r", "PgDn": b"\x1b[6~"}


def spawn_terminal(program, data, env_extra):
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm-256color"
        os.environ.update(env_extra)
        os.execv(program, [program, "--terminal", "--data", data])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 100, 0, 0))
    return pid, fd


def read_for(fd, seconds, stamps=None):
    end = time.monotonic() + seconds
    while True:
        left = end - time.monotonic()
        if left <= 0:
            return
        r, _, _ = select.select([fd], [], [], left)
        if r:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                return
            if stamps is not None and chunk:
                stamps.append((time.monotonic(), len(chunk)))


def press(fd, names, gap):
    for n in names:
        os.write(fd, MENU_KEYS[n])
        read_for(fd, gap)


def stop_terminal(pid, fd):
    try:
        os.write(fd, b"\x11")
        read_for(fd, 0.5)
        os.kill(pid, 15)
    except OSError:
        pass
    try:
        os.waitpid(pid, 0)
    except ChildProcessError:
        pass


def onsets(samples, threshold=2000, quiet=240):
    """Sample indices where sound starts after at least `quiet` silent samples."""
    out, silent = [], quiet
    for i, v in enumerate(samples):
        if abs(v) > threshold:
            if silent >= quiet:
                out.append(i)
            silent = 0
        else:
            silent += 1
    return out


def frames(stamps, gap=0.002):
    starts, last = [], None
    for t, _ in stamps:
        if last is None or t - last > gap:
            starts.append(t)
        last = t
    return starts


def spread(intervals_ms, target):
    """The intervals' median and spread, and how far each is from a whole number of ticks
    (the course starts each click and each frame on a tick, now and then skipping one)."""
    if not intervals_ms:
        return "none"
    s = sorted(intervals_ms)
    p = lambda q: s[min(len(s) - 1, int(q * len(s)))]
    off = sorted(abs(x - max(1, round(x / target)) * target) for x in s)
    within = sum(1 for d in off if d <= 5) / len(off) * 100
    return (f"median {statistics.median(s):.1f} ms, 5th-95th {p(0.05):.1f}-{p(0.95):.1f} ms; "
            f"off the tick: median {statistics.median(off):.1f} ms, 95th "
            f"{off[min(len(off) - 1, int(0.95 * len(off)))]:.1f} ms, largest {off[-1]:.1f} ms, "
            f"{within:.1f} % within 5 ms ({len(s)} intervals)")


def printer_run(program, data):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "audio.raw")
        # The disk driver paces itself by whole milliseconds a buffer (10 for 10.7 ms of
        # samples), so it would take samples faster than real time and the synthesiser would
        # have to start tones late; 11 ms keeps it a little slower than real time instead.
        pid, fd = spawn_terminal(program, data, {"SDL_AUDIODRIVER": "disk",
                                                 "SDL_DISKAUDIOFILE": wav,
                                                 "SDL_DISKAUDIODELAY": "11"})
        read_for(fd, 10.5)
        press(fd, ["Esc"], 0.6)
        press(fd, ["Down", "Down"], 0.2)
        press(fd, ["Enter"], 1.5)
        stamps = []
        os.write(fd, MENU_KEYS["PgDn"])
        read_for(fd, 1.0)
        read_for(fd, 8.0, stamps)
        stop_terminal(pid, fd)
        samples = array.array("h")
        with open(wav, "rb") as f:
            samples.frombytes(f.read())
    starts = onsets(samples)
    clicks = [(b - a) * 1000 / RATE for a, b in zip(starts, starts[1:])]
    # The animation's steady part: clicks a tick or two apart.
    clicks = [c for c in clicks if c < 3 * TICK_MS]
    f = frames(stamps)
    frame_ms = [(b - a) * 1000 for a, b in zip(f, f[1:])]
    return clicks, frame_ms


def headless_demo(program, data, tmp):
    lines = ["wait 10", "key Esc", "wait 0.5", "key Down", "key Down", "key Down", "key Enter",
             "wait 0.5"] + ["key PgDn", "wait 0.1"] * 15 + ["wait 1", "state", "key PgDn"]
    for _ in range(900):
        lines += ["wait 0.02", "screen", "cursor"]
    lines += ["png " + os.path.join(tmp, "demo-end.png"), "cursor"]
    script = os.path.join(tmp, "demo.script")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    out = subprocess.run([program, "--headless", "--script", script, "--data", data],
                         capture_output=True, text=True).stdout
    blocks, current, head = [], [], None
    for line in out.splitlines():
        if line.startswith("@"):
            if head is not None:
                blocks.append((head[0], head[1], "\n".join(current)))
            head, current = (float(line.split()[0][1:]), line.split()[1]), []
        else:
            current.append(line)
    if head is not None:
        blocks.append((head[0], head[1], "\n".join(current)))
    start = next(t for t, kind, _ in blocks if kind == "state")
    last_change, previous, cursor = None, {}, (1, 1)
    for t, kind, text in blocks:
        if kind in ("screen", "cursor"):
            if kind in previous and text != previous[kind]:
                last_change = t
            previous[kind] = text
        if kind == "cursor":
            cursor = (int(text.split()[1]), int(text.split()[2]))
    return ((last_change - start) if last_change else None), cursor


def terminal_demo(program, data):
    pid, fd = spawn_terminal(program, data, {"SDL_AUDIODRIVER": "dummy"})
    read_for(fd, 10.5)
    press(fd, ["Esc"], 0.6)
    press(fd, ["Down", "Down", "Down"], 0.2)
    press(fd, ["Enter"], 0.6)
    press(fd, ["PgDn"] * 15, 0.15)
    read_for(fd, 1.0)
    os.write(fd, MENU_KEYS["PgDn"])
    start = time.monotonic()
    stamps = []
    read_for(fd, 18, stamps)
    stop_terminal(pid, fd)
    return stamps[-1][0] - start if stamps else None


def window_demo(program, data, picture, cursor):
    if not (shutil.which("Xvfb") and shutil.which("xdotool") and shutil.which("xwd")):
        return None
    sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
    import window_compare  # noqa: E402  (the e2e tests' comparison of a shot with a picture)
    display = next(f":{n}" for n in range(70, 100) if not os.path.exists(f"/tmp/.X11-unix/X{n}")
                   and not os.path.exists(f"/tmp/.X{n}-lock"))
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "672x432x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    time.sleep(1.5)
    proc = subprocess.Popen([program, "--window", "--data", data, "--clock",
                             "1985-06-03 09:00:00"], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shots = []
    try:
        time.sleep(1)
        subprocess.run(["xdotool", "mousemove", "336", "216"], env=env)
        time.sleep(9.5)
        key = lambda k: subprocess.run(["xdotool", "key", k], env=env)
        key("Escape"); time.sleep(0.6)
        for _ in range(3):
            key("Down"); time.sleep(0.2)
        key("Return"); time.sleep(0.6)
        for _ in range(15):
            key("Next"); time.sleep(0.15)
        time.sleep(1)
        key("Next")
        start = time.monotonic()
        time.sleep(8)
        while time.monotonic() - start < 24:
            at = time.monotonic()
            shots.append((at - start, subprocess.run(["xwd", "-root", "-silent"], env=env,
                                                     capture_output=True).stdout))
            time.sleep(max(0.0, 0.05 - (time.monotonic() - at)))
    finally:
        proc.terminate()
        proc.wait(timeout=5)
        xvfb.terminate()
        xvfb.wait()
    # The picture as the shot's rows of 32-bit pixels; the cursor's cell is left out, as its
    # blink phase goes by real time.
    pw, ph, pic = window_compare.read_png(picture)
    crow, ccol = cursor
    expected = [struct.pack("<%dI" % pw, *row) for row in pic]
    masked = range(16 + (crow - 1) * 16, 16 + crow * 16)
    cx0, cx1 = (16 + (ccol - 1) * 8) * 4, (16 + ccol * 8) * 4
    for t, dump in shots:
        fields = struct.unpack(">25I", dump[:100])
        header, width, height, bpl, ncolours = fields[0], fields[4], fields[5], fields[12], fields[19]
        if (width, height) != (pw, ph):
            continue
        pos = header + 12 * ncolours
        same = True
        for y in range(ph):
            row = dump[pos + y * bpl:pos + y * bpl + 4 * pw]
            want = expected[y]
            if y in masked:
                row, want = row[:cx0] + row[cx1:], want[:cx0] + want[cx1:]
            if row != want:
                same = False
                break
        if same:
            return t
    return None


def main():
    p = argparse.ArgumentParser()
    p.add_argument("program")
    p.add_argument("data")
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--no-window", action="store_true")
    a = p.parse_args()
    program, data = os.path.realpath(a.program), os.path.realpath(a.data)

    clicks, frame_ms = [], []
    for _ in range(a.runs):
        c, f = printer_run(program, data)
        clicks += c
        frame_ms += f
    print("printer lesson, clicks (terminal host, disk audio):", spread(clicks, TICK_MS))
    print("printer lesson, frames (terminal host output):     ", spread(frame_ms, TICK_MS))
    print(f"headless host: one click and one frame every tick, {TICK_MS:.1f} ms")

    with tempfile.TemporaryDirectory() as tmp:
        headless, cursor = headless_demo(program, data, tmp)
        terminal = [terminal_demo(program, data) for _ in range(a.runs)]
        window = [] if a.no_window else [window_demo(program, data,
                                                     os.path.join(tmp, "demo-end.png"), cursor)
                                          for _ in range(a.runs)]
    print(f"typing demonstration, headless: {headless:.2f} s")
    for name, values in (("terminal", terminal), ("window", window)):
        values = [v for v in values if v is not None]
        if values and headless:
            m = statistics.median(values)
            print(f"typing demonstration, {name}: median {m:.2f} s over {len(values)} runs "
                  f"({(m / headless - 1) * 100:+.1f} % against headless)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
