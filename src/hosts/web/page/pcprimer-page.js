// SPDX-License-Identifier: GPL-2.0-or-later
// The page's side of the browser host: options from the address, the canvas, keys and the
// page's key buttons, the speaker through WebAudio, printouts, and the screen's text for
// screen readers and tests. The course itself runs in pcprimer.js/pcprimer.wasm; it calls
// Module.pcHost and pulls what this script queued.
"use strict";
(() => {
  const params = new URLSearchParams(location.search);
  // The course's edition: ?edition=us|de, else the one of the browser's first language.
  const editions = ["us", "de"];
  const browserLanguage = (navigator.languages && navigator.languages[0]) || navigator.language || "";
  const options = {
    edition: editions.includes(params.get("edition")) ? params.get("edition")
      : (/^de($|-)/i.test(browserLanguage) ? "de" : "us"),
    mono: params.has("mono"),
    sound: !params.has("nosound"),
    printer: params.get("printer") !== "none",
    clock: params.get("clock"),
    // Tests only: course time moves when the page says so, a millisecond a step.
    virtualTime: params.has("virtualtime"),
  };

  // What the page itself says around the course, in the edition's language (the static
  // page holds the US words, for a browser that runs no script).
  const pageTexts = {
    us: {
      lang: "en",
      title: "pcprimer \u2014 a course on the DOS PC",
      loading: "Loading\u2026",
      start: "Click or press a key to start",
      keys: "Keys the browser keeps for itself",
      ctrlAltDel: "Ctrl+Alt+Del", ctrlBreak: "Ctrl+Break", shiftPrtSc: "Shift+PrtSc",
      capsLock: "Caps Lock", numLock: "Num Lock", scrollLock: "Scroll Lock",
      shift: "Shift", ctrl: "Ctrl", alt: "Alt",
      printouts: "Printouts", newPrintouts: "Printouts (new)",
      help: "PgDn next page \u00b7 PgUp back \u00b7 Esc course menu \u00b7 Ctrl+S sound off and on \u00b7 " +
        "hold a button as you would hold the keys",
      save: "Save as text file", close: "Close", fileName: "printout.txt",
    },
    de: {
      lang: "de",
      title: "pcprimer \u2014 ein Kurs \u00fcber den DOS-PC",
      loading: "Wird geladen \u2026",
      start: "Zum Beginnen klicken oder eine Taste dr\u00fccken",
      keys: "Tasten, die der Browser f\u00fcr sich beh\u00e4lt",
      ctrlAltDel: "Strg+Alt+Entf", ctrlBreak: "Strg+Untbr", shiftPrtSc: "Umschalt+Druck",
      capsLock: "Feststell", numLock: "Num", scrollLock: "Rollen",
      shift: "Umschalt", ctrl: "Strg", alt: "Alt",
      printouts: "Ausdrucke", newPrintouts: "Ausdrucke (neu)",
      help: "Bild\u2193 n\u00e4chste Seite \u00b7 Bild\u2191 zur\u00fcck \u00b7 Esc Kursmen\u00fc \u00b7 " +
        "Strg+S Ton aus und an \u00b7 eine Schaltfl\u00e4che halten, wie man die Tasten h\u00e4lt",
      save: "Als Textdatei speichern", close: "Schlie\u00dfen", fileName: "ausdruck.txt",
    },
  };
  const pageText = pageTexts[options.edition];
  document.documentElement.lang = pageText.lang;
  document.title = pageText.title;
  for (const el of document.querySelectorAll("[data-text]")) el.textContent = pageText[el.dataset.text];
  for (const el of document.querySelectorAll("[data-label]")) el.setAttribute("aria-label", pageText[el.dataset.label]);

  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const startBox = document.getElementById("start");
  const liveRegion = document.getElementById("screen-text");
  const printoutsButton = document.getElementById("printouts-button");
  const printoutsDialog = document.getElementById("printouts");
  const printoutText = document.getElementById("printout-text");
  const keysBar = document.getElementById("keys");
  const help = document.getElementById("help");

  const startedAt = performance.now();
  let started = false;
  let firstScreenMs = null;

  // ---- Waiting: the course sleeps until a time or until input comes. ----
  const events = [];
  let wakeEarly = null;
  const channel = new MessageChannel();
  const turns = [];
  channel.port1.onmessage = () => { const r = turns.shift(); if (r) r(); };

  function nextTurn(resolve) { turns.push(resolve); channel.port2.postMessage(0); }

  const counts = { waits: 0, turns: 0, frames: 0, runningMs: 0, drawingMs: 0 };
  let resumedAt = null;

  function wait(ms) {
    if (ms <= 0) ++counts.turns; else ++counts.waits;
    if (resumedAt !== null) counts.runningMs += performance.now() - resumedAt;
    return new Promise((res) => {
      const resolve = () => { resumedAt = performance.now(); res(); };
      if (events.length > 0 || ms <= 0) { nextTurn(resolve); return; }
      const timer = setTimeout(() => { wakeEarly = null; resolve(); }, ms);
      wakeEarly = () => { clearTimeout(timer); wakeEarly = null; resolve(); };
    });
  }

  function queue(event) {
    events.push(event);
    if (wakeEarly) wakeEarly();
  }

  // ---- Virtual time (tests): the course runs up to a limit, then waits for more. ----
  let pausedAt = null;
  let resumeCourse = null;
  let onPaused = null;

  function pause(nowUs) {
    return new Promise((resolve) => {
      pausedAt = nowUs;
      resumeCourse = resolve;
      if (onPaused) { const p = onPaused; onPaused = null; p(nowUs); }
    });
  }

  // Lets the course run until the headless host would stand at course time `us`: input
  // given after this resolves arrives at `us`, and the screen is the one shown then.
  function runTo(us) {
    return new Promise((resolve) => {
      host.virtualLimitUs = us;
      onPaused = resolve;
      if (resumeCourse) { const r = resumeCourse; resumeCourse = null; r(); }
    });
  }

  // ---- Screen ----
  let image = null;
  let border = "";
  let cssPixels = 1; // CSS pixels per pixel of the picture

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const room = keysBar.offsetHeight + help.offsetHeight + 24;
    const scale = Math.max(1, Math.floor(Math.min(
      (window.innerWidth * ratio) / canvas.width,
      ((window.innerHeight - room) * ratio) / canvas.height)));
    cssPixels = scale / ratio;
    canvas.style.width = `${canvas.width * cssPixels}px`;
    canvas.style.height = `${canvas.height * cssPixels}px`;
    placeCursor();
  }
  window.addEventListener("resize", fit);

  // The picture of the screen; only rows top to bottom changed since the last one.
  function present(pixels, width, height, top, bottom) {
    if (canvas.width !== width || canvas.height !== height || !image) {
      canvas.width = width;
      canvas.height = height;
      image = context.createImageData(width, height);
      fit();
    }
    ++counts.frames;
    const began = performance.now();
    image.data.set(pixels);
    context.putImageData(image, 0, 0, 0, top, width, bottom - top);
    counts.drawingMs += performance.now() - began;
    const colour = `rgb(${pixels[0]}, ${pixels[1]}, ${pixels[2]})`;
    if (colour !== border) { border = colour; document.body.style.background = colour; }
    if (firstScreenMs === null) firstScreenMs = performance.now();
  }

  // ---- The cursor: a cell-sized picture over the canvas that blinks by a CSS animation,
  // so a blink phase neither wakes the course nor redraws the screen. ----
  const cursorBox = document.createElement("canvas");
  cursorBox.id = "cursor";
  cursorBox.width = 8;
  cursorBox.height = 16;
  cursorBox.setAttribute("aria-hidden", "true");
  canvas.after(cursorBox);
  const cursorContext = cursorBox.getContext("2d");
  const cursorShape = { x: 0, y: 0, rows: 0, colour: 0 };

  function placeCursor() {
    cursorBox.style.left = `${cursorShape.x * cssPixels}px`;
    cursorBox.style.top = `${cursorShape.y * cssPixels}px`;
    cursorBox.style.width = `${cursorBox.width * cssPixels}px`;
    cursorBox.style.height = `${cursorBox.height * cssPixels}px`;
  }

  // Where the cursor's cell is in the picture, which of its pixel rows it covers (bit y for
  // row y; none: hidden) and its colour (0xRRGGBB).
  function cursor(x, y, rows, colour) {
    if (rows !== cursorShape.rows || colour !== cursorShape.colour) {
      const cell = cursorContext.createImageData(cursorBox.width, cursorBox.height);
      for (let row = 0; row < cursorBox.height; ++row) {
        if (!(rows & (1 << row))) continue;
        for (let i = row * cursorBox.width * 4; i < (row + 1) * cursorBox.width * 4; i += 4) {
          cell.data[i] = colour >> 16;
          cell.data[i + 1] = (colour >> 8) & 0xFF;
          cell.data[i + 2] = colour & 0xFF;
          cell.data[i + 3] = 0xFF;
        }
      }
      cursorContext.putImageData(cell, 0, 0);
    }
    cursorBox.classList.toggle("off", rows === 0);
    Object.assign(cursorShape, { x, y, rows, colour });
    placeCursor();
  }

  // The blinking goes by course time: shown in the first half of each period. The
  // animation is only set right when it has drifted off; on virtual time it stands still
  // at the course's own instant.
  function cursorPhase(nowUs, periodUs) {
    const blinking = cursorBox.getAnimations()[0];
    if (!blinking) return;
    const period = periodUs / 1000;
    const wanted = (nowUs / 1000) % period;
    if (options.virtualTime) {
      blinking.pause();
      blinking.currentTime = wanted;
      return;
    }
    const off = Math.abs(((Number(blinking.currentTime) % period) - wanted + 1.5 * period) % period - period / 2);
    if (off > 2) blinking.currentTime = wanted;
  }

  // ---- The screen's text: for tests as it is, for screen readers when a page is drawn. ----
  let text = "";
  let announceTimer = null;
  let waitingSince = null;
  let announcements = 0;
  const quietMs = 400;   // a page counts as drawn once its text has stood this long
  const longestMs = 4000; // a screen that never stands still is read this often at most

  function readable(screen) {
    // Box lines, blocks and shades are pictures: a screen reader would name each one.
    return screen.split("\n")
      .map((row) => row.replace(/[\u2500-\u259F\u25A0-\u25FF]/g, " ").replace(/\s+$/, ""))
      .filter((row) => row.trim() !== "")
      .join("\n");
  }

  function announce() {
    announceTimer = null;
    waitingSince = null;
    const words = readable(text);
    if (liveRegion.textContent !== words) { liveRegion.textContent = words; ++announcements; }
  }

  function screenText(utf8) {
    text = utf8;
    const now = performance.now();
    if (waitingSince === null) waitingSince = now;
    if (announceTimer) clearTimeout(announceTimer);
    const due = Math.min(quietMs, Math.max(0, waitingSince + longestMs - now));
    announceTimer = setTimeout(announce, due);
  }

  // ---- Speaker: square waves at course times, joined without clicks. ----
  const latency = 0.05; // seconds ahead of the audio clock that tones are placed
  const edge = 0.002;   // fade in and out, so tones start and stop without a click
  const volume = 0.12;
  let audio = null;
  let runs = [];
  let anchorUs = 0;
  let anchorTime = 0;
  let idleTimer = null;
  const toneLog = [];

  function startAudio() {
    if (!options.sound || audio) return;
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass) return;
    const ctx = new AudioContextClass({ latencyHint: "interactive" });
    const master = ctx.createGain();
    master.gain.value = volume;
    master.connect(ctx.destination);
    audio = { ctx, master };
    ctx.resume();
  }

  function timeFor(us) { return anchorTime + (us - anchorUs) / 1e6; }

  function place(nowUs) {
    const ctx = audio.ctx;
    const wanted = ctx.currentTime + latency;
    const busy = runs.some((r) => r.end > ctx.currentTime);
    if (!busy || Math.abs(timeFor(nowUs) - wanted) > 0.25) {
      anchorUs = nowUs;
      anchorTime = wanted;
    }
  }

  function audioIdleLater() {
    // The audio device runs only while tones sound.
    if (idleTimer) clearTimeout(idleTimer);
    const lastEnd = Math.max(0, ...runs.map((r) => r.end));
    const ms = Math.max(0, (lastEnd - audio.ctx.currentTime) * 1000) + 2000;
    idleTimer = setTimeout(() => {
      idleTimer = null;
      if (runs.length === 0 && audio.ctx.state === "running") audio.ctx.suspend();
      else if (runs.length > 0) audioIdleLater();
    }, ms);
  }

  function tone(nowUs, startUs, durationUs, hz) {
    toneLog.push({ nowUs, startUs, durationUs, hz });
    if (toneLog.length > 500) toneLog.shift();
    if (!audio) return;
    const ctx = audio.ctx;
    if (ctx.state === "suspended") ctx.resume();
    place(nowUs);
    const t0 = Math.max(timeFor(startUs), ctx.currentTime);
    const t1 = timeFor(startUs + durationUs);
    if (t1 <= t0) return;
    const fade = Math.min(edge, (t1 - t0) / 3);
    const last = runs[runs.length - 1];
    if (last && Math.abs(last.end - t0) < 0.002 && last.fadeStart > ctx.currentTime + 0.005) {
      // The next tone follows at once: the same oscillator changes its frequency at the join.
      last.gain.gain.cancelScheduledValues(last.fadeStart);
      last.osc.frequency.setValueAtTime(hz, t0);
      last.gain.gain.setValueAtTime(1, t1 - fade);
      last.gain.gain.linearRampToValueAtTime(0, t1);
      last.osc.stop(t1 + 0.02);
      last.end = t1;
      last.fadeStart = t1 - fade;
      last.tones.push({ hz, start: t0, end: t1 });
    } else {
      const osc = ctx.createOscillator();
      osc.type = "square";
      osc.frequency.setValueAtTime(hz, t0);
      const gain = ctx.createGain();
      gain.gain.setValueAtTime(0, t0);
      gain.gain.linearRampToValueAtTime(1, t0 + fade);
      gain.gain.setValueAtTime(1, t1 - fade);
      gain.gain.linearRampToValueAtTime(0, t1);
      osc.connect(gain).connect(audio.master);
      osc.start(t0);
      osc.stop(t1 + 0.02);
      const run = { osc, gain, start: t0, end: t1, fadeStart: t1 - fade,
        tones: [{ hz, start: t0, end: t1 }] };
      osc.onended = () => { osc.disconnect(); gain.disconnect(); runs = runs.filter((r) => r !== run); };
      runs.push(run);
    }
    audioIdleLater();
  }

  function stopSound(nowUs, atUs) {
    toneLog.push({ nowUs, stopUs: atUs });
    if (!audio || runs.length === 0) return;
    const ctx = audio.ctx;
    place(nowUs);
    const t = Math.max(timeFor(atUs), ctx.currentTime);
    for (const r of runs) {
      if (r.start >= t) { r.osc.stop(r.start); r.end = r.start; continue; }
      if (r.end <= t) continue;
      if (r.gain.gain.cancelAndHoldAtTime) r.gain.gain.cancelAndHoldAtTime(t);
      else r.gain.gain.cancelScheduledValues(t);
      r.gain.gain.linearRampToValueAtTime(0, t + edge);
      r.osc.stop(t + edge + 0.02);
      r.end = t + edge;
      r.fadeStart = t;
    }
  }

  // ---- Printouts ----
  let printouts = "";

  function print(textOfPrint) {
    printouts += textOfPrint;
    printoutsButton.disabled = printouts.length === 0;
    printoutsButton.textContent = pageText.newPrintouts;
  }

  function showPrintouts() {
    printoutText.replaceChildren();
    printouts.split("\f").forEach((page, i) => {
      if (i > 0) printoutText.appendChild(document.createElement("hr"));
      printoutText.appendChild(document.createTextNode(page));
    });
    printoutsButton.textContent = pageText.printouts;
    printoutsDialog.showModal();
  }

  function savePrintouts() {
    const blob = new Blob([printouts], { type: "text/plain;charset=utf-8" });
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = pageText.fileName;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  printoutsButton.addEventListener("click", showPrintouts);
  document.getElementById("printout-save").addEventListener("click", savePrintouts);

  // ---- Keys ----
  // Keys of the PC keyboard: the page keeps them from the browser. F11, F12 and the
  // system's own keys stay the browser's.
  const courseCode = new RegExp("^(Key[A-Z]|Digit[0-9]|F[1-9]|F10|Numpad[0-9A-Za-z]+|" +
    "Arrow(Up|Down|Left|Right)|Escape|Minus|Equal|Backspace|Tab|Bracket(Left|Right)|Enter|" +
    "Control(Left|Right)|Semicolon|Quote|Backquote|Shift(Left|Right)|Backslash|Comma|Period|" +
    "Slash|Alt(Left|Right)|Space|CapsLock|NumLock|ScrollLock|IntlBackslash|IntlHash|" +
    "PrintScreen|Pause|Home|End|PageUp|PageDown|Insert|Delete)$");
  let locks = { caps: false, num: false, scroll: false };

  function readLocks(e) {
    if (e.getModifierState) {
      locks = { caps: e.getModifierState("CapsLock"), num: e.getModifierState("NumLock"),
        scroll: e.getModifierState("ScrollLock") };
    }
    return locks;
  }

  function keyEvent(kind, e) {
    const l = readLocks(e);
    queue({ kind, code: e.code, key: e.key, ctrl: e.ctrlKey, alt: e.altKey,
      altGraph: e.getModifierState && e.getModifierState("AltGraph"), repeat: e.repeat,
      caps: l.caps, num: l.num, scroll: l.scroll });
  }

  window.addEventListener("keydown", (e) => {
    if (printoutsDialog.open) return;
    if (!started) {
      if (ready && !e.metaKey && !["F11", "F12"].includes(e.code)) { e.preventDefault(); start(); }
      return;
    }
    if (e.metaKey || !courseCode.test(e.code)) return;
    // Shift+Insert pastes, as in the window: the browser's paste event brings the text.
    if (e.code === "Insert" && e.shiftKey && !e.ctrlKey && !e.altKey) return;
    e.preventDefault();
    keyEvent(1, e);
  });
  window.addEventListener("paste", (e) => {
    if (!started || printoutsDialog.open || !e.clipboardData) return;
    e.preventDefault();
    queue({ kind: 6, text: e.clipboardData.getData("text/plain") });
  });
  window.addEventListener("keyup", (e) => {
    if (!started || printoutsDialog.open) return;
    if (e.metaKey || !courseCode.test(e.code)) return;
    e.preventDefault();
    keyEvent(2, e);
  });
  window.addEventListener("blur", () => { if (started) queue({ kind: 5, ...locks }); });
  window.addEventListener("focus", () => { if (started) queue({ kind: 5, ...locks }); });

  // The buttons hold their keys while held, as fingers would: pressed in order, let go in
  // reverse, and held at least a moment however short the click.
  const shortestHoldMs = 100;
  for (const button of keysBar.querySelectorAll("button[data-keys]")) {
    const codes = button.dataset.keys.split(" ");
    let downAt = null;
    const down = () => {
      if (!started || downAt !== null) return;
      downAt = performance.now();
      button.classList.add("held");
      for (const code of codes) queue({ kind: 3, code });
    };
    const up = () => {
      if (downAt === null) return;
      const left = Math.max(0, downAt + shortestHoldMs - performance.now());
      downAt = null;
      setTimeout(() => {
        button.classList.remove("held");
        for (const code of [...codes].reverse()) queue({ kind: 4, code });
      }, left);
    };
    button.addEventListener("pointerdown", (e) => {
      e.preventDefault(); // the page keeps the keyboard focus
      button.setPointerCapture(e.pointerId);
      down();
    });
    button.addEventListener("pointerup", up);
    button.addEventListener("pointercancel", up);
    button.addEventListener("lostpointercapture", up);
    button.addEventListener("click", (e) => {
      if (e.detail === 0) { down(); up(); } // from a screen reader or the keyboard
    });
  }

  // ---- Start: the browser lets a page sound only after a click or a key. ----
  let ready = false;

  function localMicros() {
    const now = Date.now();
    return (now - new Date(now).getTimezoneOffset() * 60000) * 1000;
  }

  function start() {
    if (started || !ready) return;
    started = true;
    startBox.hidden = true;
    startAudio();
    const args = [`--local-time=${localMicros()}`, `--edition=${options.edition}`];
    if (options.mono) args.push("--mono");
    if (!options.sound) args.push("--no-sound");
    if (!options.printer) args.push("--printer=none");
    if (options.clock) args.push(`--clock=${options.clock}`);
    if (options.virtualTime) args.push("--virtual-time");
    Module.callMain(args);
  }

  startBox.addEventListener("click", start);

  const host = {
    nowMs: () => performance.now() - startedAt,
    wait,
    pause,
    virtualLimitUs: options.virtualTime ? 0 : Infinity,
    takeEvent: () => {
      const e = events.shift();
      if (e && e.kind === 6) host.pasted = e.text;
      return e;
    },
    pasted: "",
    present,
    cursor,
    cursorPhase,
    screenText,
    tone,
    stopSound,
    print,
  };

  window.Module = {
    pcHost: host,
    canvas,
    print: (line) => console.log(line),
    printErr: (line) => console.error(line),
    onRuntimeInitialized: () => {
      ready = true;
      startBox.textContent = pageText.start;
      window.pcprimer.readyMs = performance.now();
    },
  };

  // What tests and the curious can read.
  window.screenText = () => text;
  window.pcprimer = {
    options,
    runTo,
    pausedAt: () => pausedAt,
    toneLog,
    scheduledTones: () => runs.flatMap((r) => r.tones),
    audioState: () => (audio ? audio.ctx.state : "none"),
    printouts: () => printouts,
    savePrintouts,
    announcements: () => announcements,
    liveText: () => liveRegion.textContent,
    firstScreenMs: () => firstScreenMs,
    readyMs: null,
    started: () => started,
    // How often the course slept, gave the browser a turn while busy, and drew a frame.
    counts: () => ({ ...counts }),
  };

  // Where the browser allows it (https, or this computer), the page's files are kept for
  // opening it again without the network.
  if ("serviceWorker" in navigator && window.isSecureContext)
    navigator.serviceWorker.register("pcprimer-sw.js").catch(() => {});

  fit();
  const program = document.createElement("script");
  program.src = "pcprimer.js";
  document.body.appendChild(program);
})();
