// SPDX-License-Identifier: GPL-2.0-or-later
// A headless script played in the browser on the page's virtual clock: the same keys at
// the same course times, given to the page as real key events. Run natively, the same
// script gives the screens the browser's must equal.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { nativeData, nativeProgram } from "./support.mjs";

// Headless key names as DOM key codes.
const namedCodes = {
  Esc: "Escape", Enter: "Enter", Space: "Space", Backspace: "Backspace", Tab: "Tab",
  PgUp: "PageUp", PgDn: "PageDown", Up: "ArrowUp", Down: "ArrowDown", Left: "ArrowLeft",
  Right: "ArrowRight", Home: "Home", End: "End", Ins: "Insert", Del: "Delete",
  Ctrl: "ControlLeft", Alt: "AltLeft", Shift: "ShiftLeft", LShift: "ShiftLeft",
  RShift: "ShiftRight", Minus: "Minus", Equals: "Equal", Period: "Period", Comma: "Comma",
  Slash: "Slash", Semicolon: "Semicolon", Quote: "Quote", Backslash: "Backslash",
};

export function codeOf(name) {
  if (/^[A-Z]$/i.test(name)) return `Key${name.toUpperCase()}`;
  if (/^[0-9]$/.test(name)) return `Digit${name}`;
  if (/^F([1-9]|10)$/.test(name)) return name;
  if (namedCodes[name]) return namedCodes[name];
  throw new Error(`no key code for ${name}`);
}

// What a US keyboard types each character with.
const shifted = { "!": "1", "@": "2", "#": "3", $: "4", "%": "5", "^": "6", "&": "7", "*": "8",
  "(": "9", ")": "0", _: "Minus", "+": "Equals", ":": "Semicolon", '"': "Quote", "<": "Comma",
  ">": "Period", "?": "Slash" };
const plain = { " ": "Space", "-": "Minus", "=": "Equals", ";": "Semicolon", "'": "Quote",
  ",": "Comma", ".": "Period", "/": "Slash", "\\": "Backslash" };

function typedKey(ch) {
  if (/^[a-z0-9]$/.test(ch)) return { code: codeOf(ch), shift: false };
  if (/^[A-Z]$/.test(ch)) return { code: codeOf(ch), shift: true };
  if (shifted[ch]) return { code: codeOf(shifted[ch]), shift: true };
  if (plain[ch]) return { code: codeOf(plain[ch]), shift: false };
  throw new Error(`cannot type ${ch}`);
}

// Plays the script (wait, key, down, up, type, screen) on a page opened with ?virtualtime;
// returns the screens in order, with their course times. A script goes on from where the
// last one stopped (from the headless host's first poll at the start).
export async function playInBrowser(page, script) {
  const keyboard = page.keyboard;
  const runTo = (us) => page.evaluate((t) => window.pcprimer.runTo(t), us);
  let due = 1000 + ((await page.evaluate(() => window.pcprimer.pausedAt())) ?? 0);
  const screens = [];
  for (const raw of script.split("\n")) {
    const line = raw.replace(/#.*$/, "").trimEnd();
    if (line === "") continue;
    const [word, ...rest] = line.split(" ");
    const arg = rest.join(" ");
    await runTo(due);
    if (word === "wait") {
      due += Math.round(Number(arg) * 1e6);
    } else if (word === "key") {
      const codes = arg.split("+").map(codeOf);
      for (const c of codes) await keyboard.down(c);
      await runTo(due + 25000);
      for (const c of [...codes].reverse()) await keyboard.up(c);
      due += 50000;
    } else if (word === "down" || word === "up") {
      const c = codeOf(arg);
      await (word === "down" ? keyboard.down(c) : keyboard.up(c));
      due += 50000;
    } else if (word === "type") {
      for (const ch of line.slice(5)) {
        const k = typedKey(ch);
        if (k.shift) await keyboard.down("ShiftLeft");
        await keyboard.down(k.code);
        await runTo(due + 25000);
        await keyboard.up(k.code);
        if (k.shift) await keyboard.up("ShiftLeft");
        due += 100000;
        await runTo(due);
      }
    } else if (word === "screen") {
      screens.push({ at: (due / 1e6).toFixed(2), text: await page.evaluate(() => window.screenText()) });
    } else {
      throw new Error(`the browser runner has no ${word}`);
    }
  }
  return screens;
}

// The same script run by the headless host: its screens in order.
export function playHeadless(script, data = nativeData) {
  const dir = mkdtempSync(join(tmpdir(), "pcprimer-script-"));
  try {
    const file = join(dir, "script.txt");
    writeFileSync(file, script);
    const out = execFileSync(nativeProgram, ["--headless", "--script", file, "--data", data],
      { encoding: "utf8" });
    const screens = [];
    const lines = out.split("\n");
    for (let i = 0; i < lines.length; ++i) {
      const m = /^@(\S+) screen$/.exec(lines[i]);
      if (m) screens.push({ at: m[1], text: lines.slice(i + 1, i + 26).join("\n") });
    }
    return screens;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
