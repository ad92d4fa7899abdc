// SPDX-License-Identifier: GPL-2.0-or-later
// The page's side of the browser host: options from the address, the canvas, keys and the
// page's key buttons, the speaker through WebAudio, printouts, and the screen's text for
// screen readers and tests. The course itself runs in pcprimer.js/pcprimer.wasm; it calls
// Module.pcHost and pulls what this script queued.
"use strict";
(() => {
  const params = new URLSearchParams(location.search);
  // What the address asks for that the course cannot do, told on the page once it is ready.
  const problems = [];
  // The course's edition: ?edition=us|de (in any case), else the one of the browser's first
  // language.
  const editions = ["us", "de"];
  const browserLanguage = (navigator.languages && navigator.languages[0]) || navigator.language || "";
  let edition = /^de($|-)/i.test(browserLanguage) ? "de" : "us";
  if (params.has("edition")) {
    const asked = params.get("edition").trim().toLowerCase();
    if (editions.includes(asked)) edition = asked;
    else problems.push({ what: "edition", detail: params.get("edition") });
  }
  // ?clock=YYYY-MM-DDTHH:MM:SS (or with a space): the course's date and time at the start.
  let clock = params.get("clock");
  if (clock !== null && !validClock(clock)) {
    problems.push({ what: "clock", detail: clock });
    clock = null;
  }
  const options = {
    edition,
    mono: params.has("mono"),
    sound: !params.has("nosound"),
    printer: params.get("printer") !== "none",
    clock,
    // Tests only: course time moves when the page says so, a millisecond a step.
    virtualTime: params.has("virtualtime"),
  };

  // A date and time the course's clock can start at: the form, a real day, a real time.
  function validClock(value) {
    const m = /^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2}):(\d{2})$/.exec(value);
    if (!m) return false;
    const [year, month, day, hour, minute, second] = m.slice(1).map(Number);
    const leap = (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
    const length = [31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1];
    return month >= 1 && month <= 12 && day >= 1 && day <= length && hour <= 23 &&
      minute <= 59 && second <= 59;
  }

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
      shift: "Shift", ctrl: "Ctrl", alt: "Alt", f11: "F11", f12: "F12",
      printouts: "Printouts", newPrintouts: "Printouts (new)",
      help: "PgDn next page \u00b7 PgUp back \u00b7 Esc course menu \u00b7 Ctrl+S sound off and on \u00b7 " +
        "hold a button as you would hold the keys \u00b7 Ctrl+] then Tab: to the buttons, " +
        "Esc there: back to the course",
      screen: "The course's screen: the keys you press go to the course. " +
        "Ctrl+] then Tab leads to the page's buttons.",
      save: "Save as text file", close: "Close", fileName: "printout.txt",
      highlighted: "Highlighted: ",
      failed: "The course could not be loaded, so it cannot start. Reload the page to try " +
        "again; if this keeps happening, some of the page's files are missing on the server.",
      edition: (v) => `The address asks for the edition \u201c${v}\u201d, which does not exist ` +
        "(there are edition=us and edition=de). The course opens in the US edition.",
      clock: (v) => `The address asks for the clock \u201c${v}\u201d, which is not a date and time ` +
        "in the form clock=1985-06-03T09:00:00. The course uses this computer's clock instead.",
      printerOff: "Printing is off: the address of this page has printer=none, so nothing is " +
        "printed and the Printouts button stays empty. Open the page without it to keep printouts.",
      left: "You have left the course. In a browser that only stops it: the page stays open. " +
        "Save your printouts if you want them, then close the tab, or begin again.",
      stopped: (v) => `The course has stopped (${v}). Reload the page to begin again.`,
      again: "Begin again",
      browserKept: (v) => `Your browser kept ${v} for itself. The ${v} button below the screen ` +
        "gives the key to the course.",
    },
    de: {
      lang: "de",
      title: "pcprimer \u2014 ein Kurs \u00fcber den DOS-PC",
      loading: "Wird geladen \u2026",
      start: "Zum Beginnen klicken oder eine Taste dr\u00fccken",
      keys: "Tasten, die der Browser f\u00fcr sich beh\u00e4lt",
      ctrlAltDel: "Strg+Alt+Entf", ctrlBreak: "Strg+Untbr", shiftPrtSc: "Umschalt+Druck",
      capsLock: "Feststell", numLock: "Num", scrollLock: "Rollen",
      shift: "Umschalt", ctrl: "Strg", alt: "Alt", f11: "F11", f12: "F12",
      printouts: "Ausdrucke", newPrintouts: "Ausdrucke (neu)",
      help: "Bild\u2193 n\u00e4chste Seite \u00b7 Bild\u2191 zur\u00fcck \u00b7 Esc Kursmen\u00fc \u00b7 " +
        "Strg+S Ton aus und an \u00b7 eine Schaltfl\u00e4che halten, wie man die Tasten h\u00e4lt \u00b7 " +
        "Strg+] und dann Tab: zu den Schaltfl\u00e4chen, Esc dort: zur\u00fcck zum Kurs",
      screen: "Der Bildschirm des Kurses: Ihre Tasten gehen an den Kurs. " +
        "Strg+] und dann Tab f\u00fchrt zu den Schaltfl\u00e4chen der Seite.",
      save: "Als Textdatei speichern", close: "Schlie\u00dfen", fileName: "ausdruck.txt",
      highlighted: "Markiert: ",
      failed: "Der Kurs lie\u00df sich nicht laden und kann daher nicht beginnen. Laden Sie die " +
        "Seite neu; geschieht das immer wieder, fehlen auf dem Server Dateien der Seite.",
      edition: (v) => `Die Adresse verlangt die Ausgabe \u201e${v}\u201c, die es nicht gibt ` +
        "(es gibt edition=us und edition=de). Der Kurs \u00f6ffnet in der deutschen Ausgabe.",
      clock: (v) => `Die Adresse verlangt die Uhrzeit \u201e${v}\u201c, die kein Datum mit Uhrzeit ` +
        "in der Form clock=1985-06-03T09:00:00 ist. Der Kurs nimmt stattdessen die Uhr dieses Computers.",
      printerOff: "Das Drucken ist ausgeschaltet: Die Adresse dieser Seite enth\u00e4lt printer=none, " +
        "daher wird nichts gedruckt und die Schaltfl\u00e4che \u201eAusdrucke\u201c bleibt leer. " +
        "\u00d6ffnen Sie die Seite ohne diese Angabe, um Ausdrucke zu behalten.",
      left: "Sie haben den Kurs verlassen. Im Browser h\u00e4lt ihn das nur an: Die Seite bleibt " +
        "offen. Speichern Sie Ihre Ausdrucke, wenn Sie sie behalten m\u00f6chten, und schlie\u00dfen " +
        "Sie dann den Tab \u2013 oder beginnen Sie von vorn.",
      stopped: (v) => `Der Kurs ist stehen geblieben (${v}). Laden Sie die Seite neu, um von vorn ` +
        "zu beginnen.",
      again: "Von vorn beginnen",
      browserKept: (v) => `Ihr Browser hat ${v} f\u00fcr sich behalten. Die Schaltfl\u00e4che ${v} ` +
        "unter dem Bildschirm gibt die Taste an den Kurs.",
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
  const screenBox = document.getElementById("screen-box");
  const noticeBox = document.getElementById("notice");
  screenBox.setAttribute("aria-label", pageText.screen);

  // ---- Notices: what the page tells beside the course (in the edition's words). ----
  const notices = [];
  function tell(words) {
    if (notices.includes(words)) return;
    notices.push(words);
    const line = document.createElement("p");
    line.textContent = words;
    noticeBox.appendChild(line);
    noticeBox.hidden = false;
    fit();
  }
  const sayProblem = (p) => tell(typeof pageText[p.what] === "function" ? pageText[p.what](p.detail)
    : pageText[p.what]);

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

  // Whole device pixels per pixel of the picture, as many as fit; a window narrower than
  // the picture at one device pixel scales it down smoothly to its width (as the native
  // window does below 1x). Too low a window scrolls.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const room = keysBar.offsetHeight + help.offsetHeight + noticeBox.offsetHeight + 24;
    const width = document.documentElement.clientWidth || window.innerWidth;
    const wide = (width * ratio) / canvas.width;
    const whole = Math.floor(Math.min(wide, ((window.innerHeight - room) * ratio) / canvas.height));
    if (whole >= 1) cssPixels = whole / ratio;
    else cssPixels = wide < 1 ? width / canvas.width : 1 / ratio;
    const smooth = cssPixels * ratio < 1;
    canvas.classList.toggle("smooth", smooth);
    cursorBox.classList.toggle("smooth", smooth);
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
  cursorBox.className = "off"; // no cursor (and no blinking) until the course shows one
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
  let attrs = new Uint8Array(0);
  let announceTimer = null;
  let waitingSince = null;
  let announcements = 0;
  let heardRows = null; // the rows last told, as readable() left them
  let heardBar = null;
  const quietMs = 400;   // a page counts as drawn once its text has stood this long
  const longestMs = 4000; // a screen that never stands still is read this often at most
  const columns = 80;

  // Pictures a screen reader would name character by character: frames, blocks and shades,
  // the small pictures of the first characters (faces, notes, pointers), the printer's paper
  // edges and tear lines. Arrows, which the texts use as words, stay.
  const pictureCharacters = new RegExp("[\u2500-\u25FF\u263A-\u266B\u2022\u2195\u203C" +
    "\u21A8\u221F\u2194\u2302]", "g");

  function readableRows(screen) {
    const rows = screen.split("\n").map((row) => row.replace(pictureCharacters, " ")
      .replace(/([-=_*~.])(?: \1){3,} ?/g, (m) => " ".repeat(m.length))   // - - - - -
      .replace(/([-=_*~])\1{3,}/g, (m) => " ".repeat(m.length))           // -----
      .padEnd(columns));
    // A | in the same column of three rows or more is a drawn edge, not a word.
    for (let c = 0; c < columns; ++c) {
      for (let r = 0; r < rows.length;) {
        let end = r;
        while (end < rows.length && rows[end][c] === "|") ++end;
        if (end - r >= 3)
          for (let k = r; k < end; ++k) rows[k] = rows[k].slice(0, c) + " " + rows[k].slice(c + 1);
        r = Math.max(end, r + 1);
      }
    }
    return rows;
  }

  const words = (row) => row.replace(/\s+/g, " ").trim();

  // A gap of four blank columns or more with text on both sides, in all of `rows`.
  function innerGap(rows) {
    const width = rows[0].length;
    let run = 0;
    for (let c = 0; c < width; ++c) {
      if (rows.every((row) => row[c] === " ")) { ++run; continue; }
      if (run >= 4 && c - run > 0) return { start: c - run, end: c };
      run = 0;
    }
    return null;
  }

  // The screen's lines in reading order: a panel beside the text (a part with rows of its
  // own on each side of a gap) is read after the text, not mixed into its sentences. A table,
  // whose rows have words on both sides, is read row by row.
  function readingOrder(rows, nested = false) {
    const out = [];
    for (let i = 0; i < rows.length;) {
      let block = null;
      for (let j = rows.length - 1; j > i && !block && !nested; --j) {
        const part = rows.slice(i, j + 1);
        const gap = innerGap(part);
        if (!gap) continue;
        const left = part.map((row) => row.slice(0, gap.start));
        const right = part.map((row) => row.slice(gap.end));
        const own = (a, b) => a.some((row, k) => row.trim() !== "" && b[k].trim() === "");
        if (own(left, right) && own(right, left)) block = { j, left, right };
      }
      if (block) {
        out.push(...readingOrder(block.left, true), ...readingOrder(block.right, true));
        i = block.j + 1;
      } else {
        if (rows[i].trim() !== "") out.push(words(rows[i]));
        ++i;
      }
    }
    return out;
  }

  // The bar of a menu: the one stretch of the screen, eight cells or longer, with words on
  // another background than most of the screen.
  function highlightedLine(rows) {
    if (attrs.length < rows.length * columns) return null;
    const counts = new Array(8).fill(0);
    for (const a of attrs) ++counts[(a >> 4) & 7];
    const usual = counts.indexOf(Math.max(...counts));
    const found = [];
    for (let r = 0; r < rows.length; ++r) {
      for (let c = 0; c < columns;) {
        const a = attrs[r * columns + c];
        let end = c;
        while (end < columns && attrs[r * columns + end] === a) ++end;
        const stretch = rows[r].slice(c, end);
        if (((a >> 4) & 7) !== usual && end - c >= 8 && /\p{L}/u.test(stretch)) found.push(words(stretch));
        c = end;
      }
    }
    return found.length === 1 ? found[0] : null;
  }

  // The parts of a row apart by four blank columns or more, each with where it starts.
  function parts(row) {
    const found = [];
    for (const m of row.matchAll(/\S+(?: {1,3}\S+)*/g)) found.push({ at: m.index, text: m[0] });
    return found;
  }

  // The screen without what stood there when it was last told (perhaps scrolled up by some
  // rows): a page turned is read whole, a prompt only with its new lines, and a panel that
  // stands beside a practice screen is not read again.
  function withoutWhatStood(before, now) {
    const stood = (row, old) => {
      const was = new Set(parts(old).map((p) => `${p.at}:${p.text}`));
      return parts(row).filter((p) => was.has(`${p.at}:${p.text}`));
    };
    let best = { shift: 0, count: -1 };
    for (let shift = 0; shift < now.length; ++shift) {
      let count = 0;
      for (let r = 0; r + shift < before.length; ++r) count += stood(now[r], before[r + shift]).length;
      if (count > best.count) best = { shift, count };
    }
    return now.map((row, r) => {
      let left = row;
      if (r + best.shift < before.length)
        for (const p of stood(row, before[r + best.shift]))
          left = left.slice(0, p.at) + " ".repeat(p.text.length) + left.slice(p.at + p.text.length);
      return left;
    });
  }

  function announce() {
    announceTimer = null;
    waitingSince = null;
    const rows = readableRows(text);
    const bar = highlightedLine(rows);
    let told;
    if (heardRows && rows.every((row, r) => row === heardRows[r])) {
      told = bar && bar !== heardBar ? bar : null; // the bar moved over the same lines
    } else {
      told = readingOrder(heardRows ? withoutWhatStood(heardRows, rows) : rows).join("\n");
      if (bar && bar !== heardBar) told += `${told ? "\n" : ""}${pageText.highlighted}${bar}`;
    }
    heardRows = rows;
    heardBar = bar;
    if (told && liveRegion.textContent !== told) { liveRegion.textContent = told; ++announcements; }
  }

  function screenText(utf8, cellAttrs) {
    text = utf8;
    attrs = cellAttrs ?? attrs;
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
    printoutsButton.setAttribute("aria-disabled", String(printouts.length === 0));
    printoutsButton.textContent = pageText.newPrintouts;
  }

  // The button can have the focus while there is nothing to show (a keyboard reaches it).
  function showPrintouts() {
    if (printouts.length === 0) return;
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
  // Keys of the PC keyboard: the page keeps them from the browser, where the browser lets it
  // (F11 and F12 too). The system's own keys and the browser's zoom keys stay the browser's.
  const courseCode = new RegExp("^(Key[A-Z]|Digit[0-9]|F[1-9]|F1[0-2]|Numpad[0-9A-Za-z]+|" +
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

  // Ctrl with +, - or 0 (no Alt): the browser's zoom, which a reader may need at any time.
  const zoomCode = /^(Equal|Minus|Digit0|NumpadAdd|NumpadSubtract|Numpad0)$/;
  const isZoom = (e) => (e.ctrlKey || e.metaKey) && !e.altKey && zoomCode.test(e.code);
  const modifierCode = /^(Shift|Control|Alt)(Left|Right)$/;

  // The keys go to the course while its screen (or nothing) has the focus; on the page's
  // buttons and in the printouts they are the browser's, as on any page.
  const courseHasFocus = () => !printoutsDialog.open &&
    [null, document.body, document.documentElement, screenBox].includes(document.activeElement);

  // Ctrl+] then Tab leaves the course for the page's buttons (Shift+Tab: the last one); the
  // prefix goes to the course as well, which the change of focus then cancels.
  let prefixSeen = false;
  function leaveForButtons(e) {
    const buttons = [...keysBar.querySelectorAll("button")];
    e.preventDefault();
    (e.shiftKey ? buttons.at(-1) : buttons[0]).focus();
  }

  // F11 and F12 where the browser keeps them: F11 makes its window fill the screen.
  let fullScreenKeyAt = null;
  window.addEventListener("resize", () => {
    if (fullScreenKeyAt !== null && performance.now() - fullScreenKeyAt < 1500 &&
        window.innerHeight >= window.screen.height - 2) tell(pageText.browserKept("F11"));
  });

  function keyEvent(kind, e) {
    const l = readLocks(e);
    queue({ kind, code: e.code, key: e.key, ctrl: e.ctrlKey, alt: e.altKey,
      altGraph: e.getModifierState && e.getModifierState("AltGraph"), repeat: e.repeat,
      caps: l.caps, num: l.num, scroll: l.scroll });
  }

  window.addEventListener("keydown", (e) => {
    if (stopped) return;
    if (!started) {
      // Any key on the page starts the course, but Tab moves on as on any page.
      const onStart = [null, document.body, document.documentElement, startBox].includes(document.activeElement);
      if (ready && onStart && !e.metaKey && !isZoom(e) && !["F11", "F12", "Tab"].includes(e.code) &&
          !modifierCode.test(e.code)) { e.preventDefault(); start(); }
      return;
    }
    if (!courseHasFocus()) {
      // Esc on the page's buttons goes back to the course.
      if (e.code === "Escape" && keysBar.contains(document.activeElement)) {
        e.preventDefault();
        screenBox.focus();
      }
      return;
    }
    if (prefixSeen && !modifierCode.test(e.code) && !e.repeat) {
      prefixSeen = false;
      if (e.code === "Tab" && !e.ctrlKey && !e.altKey) { leaveForButtons(e); return; }
    }
    if (e.ctrlKey && !e.altKey && e.code === "BracketRight" && !e.repeat) prefixSeen = true;
    // Ctrl+Q leaves the course, as in the window and the terminal.
    if (e.ctrlKey && !e.altKey && !e.shiftKey && e.code === "KeyQ") {
      e.preventDefault();
      if (!e.repeat) queue({ kind: 7 });
      return;
    }
    if (e.metaKey || isZoom(e) || !courseCode.test(e.code)) return;
    if (e.code === "F11") fullScreenKeyAt = performance.now();
    // Shift+Insert pastes, as in the window: the browser's paste event brings the text.
    if (e.code === "Insert" && e.shiftKey && !e.ctrlKey && !e.altKey) return;
    e.preventDefault();
    keyEvent(1, e);
  });
  window.addEventListener("paste", (e) => {
    if (!started || stopped || !courseHasFocus() || !e.clipboardData) return;
    e.preventDefault();
    queue({ kind: 6, text: e.clipboardData.getData("text/plain") });
  });
  window.addEventListener("keyup", (e) => {
    if (!started || stopped || !courseHasFocus()) return;
    if (e.metaKey || isZoom(e) || !courseCode.test(e.code)) return;
    e.preventDefault();
    keyEvent(2, e);
  });
  window.addEventListener("blur", () => { if (started) queue({ kind: 5, ...locks }); });
  window.addEventListener("focus", () => { if (started) queue({ kind: 5, ...locks }); });
  // The focus leaves the screen for a button: the keys held are let go, a prefix forgotten.
  screenBox.addEventListener("focusout", () => {
    prefixSeen = false;
    if (started) queue({ kind: 5, ...locks });
  });

  // The buttons hold their keys while held, as fingers would: pressed in order, let go in
  // reverse, and held at least a moment however short the click.
  const shortestHoldMs = 100;
  for (const button of keysBar.querySelectorAll("button[data-keys]")) {
    const codes = button.dataset.keys.split(" ");
    let downAt = null;
    const down = () => {
      if (!started || stopped || downAt !== null) return;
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
  let stopped = false;

  function localMicros() {
    const now = Date.now();
    return (now - new Date(now).getTimezoneOffset() * 60000) * 1000;
  }

  function start() {
    if (started || !ready) return;
    started = true;
    startBox.hidden = true;
    screenBox.tabIndex = 0;
    screenBox.focus({ preventScroll: true });
    startAudio();
    const args = [`--local-time=${localMicros()}`, `--edition=${options.edition}`];
    if (options.mono) args.push("--mono");
    if (!options.sound) args.push("--no-sound");
    if (!options.printer) args.push("--printer=none");
    if (options.clock) args.push(`--clock=${options.clock}`);
    if (options.virtualTime) args.push("--virtual-time");
    Module.callMain(args);
  }

  startBox.addEventListener("click", () => (stopped ? location.reload() : start()));
  startBox.addEventListener("keydown", (e) => {
    if (stopped && (e.key === "Enter" || e.key === " ")) { e.preventDefault(); location.reload(); }
  });

  // The course has ended (Ctrl+Q) or cannot go on: the page says what that means here.
  function stop(reason) {
    if (stopped) return;
    stopped = true;
    if (reason === "left") tell(pageText.left);
    else if (reason === "loading") tell(pageText.failed);
    else tell(pageText.stopped(reason));
    if (reason === "loading") {
      startBox.textContent = pageText.failed;
      startBox.removeAttribute("role");
      startBox.removeAttribute("tabindex");
      startBox.style.cursor = "default";
    } else {
      startBox.textContent = pageText.again;
    }
    startBox.hidden = false;
    screenBox.tabIndex = -1;
    cursor(0, 0, 0, 0);
    if (reason !== "loading") startBox.focus();
  }

  function notice(what, detail) {
    if (what === "stopped") stop(detail);
    else if (what === "printerOff") tell(pageText.printerOff);
    else sayProblem({ what, detail });
  }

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
    notice,
  };

  window.Module = {
    pcHost: host,
    canvas,
    print: (line) => console.log(line),
    printErr: (line) => console.error(line),
    onRuntimeInitialized: () => {
      if (stopped) return;
      ready = true;
      startBox.textContent = pageText.start;
      problems.forEach(sayProblem);
      window.pcprimer.readyMs = performance.now();
    },
    // The program could not be fetched or compiled, or it failed while running.
    onAbort: (what) => stop(ready ? String(what ?? "") || "abort" : "loading"),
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
    notices: () => [...notices],
    stopped: () => stopped,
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
  program.onerror = () => stop("loading");
  document.body.appendChild(program);
})();
