// SPDX-License-Identifier: GPL-2.0-or-later
// The course in Chromium: the page against the headless host, and what only a browser does
// (sound, printouts, the key buttons, the screen's text for screen readers).
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { inflateSync } from "node:zlib";
import { launch, nativeData, nativeDataOf, nativeProgram, openCourse, screen, serveSite, waitForText } from "./support.mjs";
import { playHeadless, playInBrowser } from "./script.mjs";

let site;
let browser;
before(async () => {
  site = await serveSite();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await site?.close();
});

async function fresh(query) {
  for (const p of browser.context.pages().slice(1)) await p.close();
  const page = await browser.context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(site.url + query);
  await page.waitForFunction(() => window.pcprimer && window.pcprimer.readyMs !== null);
  await page.click("#start");
  return { page, errors };
}

// Into the DOS lesson from the menu, through its pages to the practice prompt, and DIR.
const toTheDosPrompt = `wait 10
screen
key Esc
wait 0.3
screen
key Down
key Down
key Down
key Down
key Enter
wait 0.5
screen
${Array(15).fill("key PgDn\nwait 0.3").join("\n")}
screen
key Enter
wait 0.3
key Enter
wait 0.3
screen
type DIR
key Enter
wait 0.5
screen
type dir a:/w
key Enter
wait 0.5
screen
`;

describe("the page on a virtual clock", () => {
  test("shows the headless host's screens at the same course times", async () => {
    const { page, errors } = await fresh("?virtualtime&clock=1985-06-03T09:00:00&nosound");
    const browserScreens = await playInBrowser(page, toTheDosPrompt);
    const headlessScreens = playHeadless(toTheDosPrompt);
    assert.equal(browserScreens.length, headlessScreens.length);
    assert.ok(headlessScreens.at(-2).text.includes("DIR"), "the script reaches DIR");
    for (let i = 0; i < headlessScreens.length; ++i) {
      assert.equal(browserScreens[i].at, headlessScreens[i].at, `screen ${i + 1}: time`);
      assert.equal(browserScreens[i].text, headlessScreens[i].text,
        `screen ${i + 1} at ${headlessScreens[i].at} s`);
    }
    assert.deepEqual(errors, []);
  });
});

const intoModule = (downs) => `wait 10
key Esc
wait 0.3
${Array(downs).fill("key Down").join("\n")}
key Enter
wait 0.5
`;

describe("the page's own keys", () => {
  test("the Ctrl+Alt+Del button on the DOS lesson's page 15 turns the page, held like a chord", async () => {
    const { page, errors } = await fresh("?virtualtime&clock=1985-06-03T09:00:00&nosound");
    const screens = await playInBrowser(page,
      intoModule(4) + Array(14).fill("key PgDn\nwait 0.3").join("\n") + "\nscreen\n");
    assert.match(screens[0].text, /Starting again: Ctrl\+Alt\+Del/);
    const at = await page.evaluate(() => window.pcprimer.pausedAt()) + 1000;
    const button = page.getByRole("button", { name: "Ctrl+Alt+Del" });
    const box = await button.boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.evaluate((t) => window.pcprimer.runTo(t), at + 300000);
    assert.match(await screen(page), /Current date is 06-03-1985/, "Del went down after Ctrl and Alt");
    await page.waitForTimeout(300);
    assert.ok(await button.evaluate((b) => b.classList.contains("held")), "held while held");
    await page.mouse.up();
    await page.waitForTimeout(150); // the shortest hold has passed: the keys are let go
    assert.ok(!(await button.evaluate((b) => b.classList.contains("held"))));
    assert.deepEqual(errors, []);
  });

  test("the course clock starts from the browser's local time", async () => {
    const { page } = await fresh("?virtualtime&nosound&edition=us");
    const screens = await playInBrowser(page,
      intoModule(4) + Array(15).fill("key PgDn\nwait 0.3").join("\n") + "\nscreen\n");
    const today = await page.evaluate(() => {
      const d = new Date();
      const two = (n) => String(n).padStart(2, "0");
      return `${two(d.getMonth() + 1)}-${two(d.getDate())}-${d.getFullYear()}`;
    });
    assert.match(screens[0].text, new RegExp(`Current date is ${today}`));
  });

  test("pasted text is typed at the DOS prompt as the key buffer drains", async () => {
    const { page } = await fresh("?virtualtime&nosound&edition=us");
    const prompt = intoModule(4) + Array(15).fill("key PgDn\nwait 0.3").join("\n") +
      "\nkey Enter\nwait 0.3\nkey Enter\nwait 0.3\n";
    await playInBrowser(page, prompt);
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.setData("text/plain", "dir b:/w\r\ndir\n");
      window.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data }));
    });
    const screens = await playInBrowser(page, "wait 3\nscreen\n");
    assert.match(screens[0].text, /A>dir b:\/w/);
    assert.match(screens[0].text, /A>dir\s/);
  });

  test("course keys are kept from the browser, its own keys are not", async () => {
    const { page } = await fresh("?virtualtime&nosound");
    await page.evaluate(() => {
      window.seen = [];
      window.addEventListener("keydown", (e) => window.seen.push([e.code, e.defaultPrevented]));
    });
    for (const key of ["F1", "Tab", "Backspace", "PageDown", "ArrowUp", "Control+KeyS",
      "Control+KeyP", "F11", "F12", "Control+Equal"])
      await page.keyboard.press(key);
    const seen = Object.fromEntries(await page.evaluate(() => window.seen));
    for (const code of ["F1", "Tab", "Backspace", "PageDown", "ArrowUp", "KeyS", "KeyP", "ControlLeft",
      "F11", "F12"])
      assert.equal(seen[code], true, `${code} is the course's`);
    assert.equal(seen.Equal, false, "Ctrl and + zoom the page, as the browser's");
  });
});

describe("sound", () => {
  test("a page turn schedules its tone on the audio clock; Ctrl+S silences it", async () => {
    const { page } = await fresh("?virtualtime&clock=1985-06-03T09:00:00");
    assert.equal(await page.evaluate(() => window.pcprimer.audioState()), "running",
      "the start click let the page sound");
    await playInBrowser(page, "wait 10\nkey PgDn\nwait 0.3\n");
    const turn = await page.evaluate(() => window.pcprimer.toneLog.filter((t) => t.hz === 75));
    assert.equal(turn.length, 1, JSON.stringify(turn));
    assert.ok(Math.abs(turn[0].durationUs - 1e6 / 18.2065) < 1000, "one tick long");
    const scheduled = await page.evaluate(() => window.pcprimer.scheduledTones());
    assert.ok(scheduled.some((t) => t.hz === 75 && t.end > t.start), JSON.stringify(scheduled));
    await playInBrowser(page, "key Ctrl+S\nwait 0.2\nkey PgDn\nwait 0.3\n");
    const after = await page.evaluate(() => window.pcprimer.toneLog.filter((t) => t.hz === 75));
    assert.equal(after.length, 1, "no page-turn tone with the course's sound off");
  });

  test("?nosound makes no audio at all", async () => {
    const { page } = await fresh("?virtualtime&nosound");
    await playInBrowser(page, "wait 10\nkey PgDn\nwait 0.3\n");
    assert.equal(await page.evaluate(() => window.pcprimer.audioState()), "none");
    assert.equal(await page.evaluate(() => window.pcprimer.toneLog.length), 0);
  });
});

// The editing lesson's page 17, where F5 prints the practice text.
const toThePrintPage = intoModule(3) + Array(15).fill("key PgDn\nwait 0.1").join("\n") +
  "\nwait 0.5\nkey PgDn\nwait 20\nkey End\nkey F5\nwait 1\n";

describe("printouts", () => {
  test("a print is kept in the page and saved as UTF-8 text", async () => {
    const { page, errors } = await fresh("?virtualtime&clock=1985-06-03T09:00:00&nosound");
    await playInBrowser(page, toThePrintPage);
    const printed = await page.evaluate(() => window.pcprimer.printouts());
    assert.match(printed, /From this page on, the function keys F1 to F8 give commands/);
    await page.click("#printouts-button");
    assert.ok(await page.isVisible("#printouts"));
    assert.match(await page.textContent("#printout-text"), /function keys F1 to F8/);
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#printout-save")]);
    assert.equal(download.suggestedFilename(), "printout.txt");
    const saved = readFileSync(await download.path(), "utf8");
    assert.equal(saved, printed);
    await page.keyboard.press("Escape");
    assert.ok(!(await page.isVisible("#printouts")), "Esc closes the printouts");
    assert.deepEqual(errors, []);
  });

  test("a keyboard alone reaches the printouts from the course and comes back", async () => {
    const { page, errors } = await fresh("?virtualtime&clock=1985-06-03T09:00:00&nosound");
    await playInBrowser(page, toThePrintPage);
    const focused = () => page.evaluate(() => {
      const e = document.activeElement;
      return { id: e.id, text: e.textContent.trim(), tag: e.tagName, label: e.getAttribute("aria-label") };
    });
    assert.equal((await focused()).id, "screen-box", "the course's screen has the focus");
    assert.match((await focused()).label, /Ctrl\+\] then Tab/);
    // Tab alone is the course's (the editor's tab stops); Ctrl+] then Tab goes to the buttons.
    await page.keyboard.press("Tab");
    assert.equal((await focused()).id, "screen-box");
    await page.keyboard.press("Control+BracketRight");
    await page.keyboard.press("Tab");
    const names = [];
    for (;;) {
      const f = await focused();
      assert.equal(f.tag, "BUTTON");
      assert.notEqual(f.text, "", "every button has a name");
      names.push(f.text);
      if (f.id === "printouts-button") break;
      assert.ok(names.length < 20, `Tab reaches the Printouts button: ${names}`);
      await page.keyboard.press("Tab");
    }
    assert.equal(names[0], "Ctrl+Alt+Del", "Ctrl+] Tab goes to the first button");
    assert.ok(names.includes("F11") && names.includes("F12"), names.join(", "));
    await page.keyboard.press("Enter");
    assert.ok(await page.isVisible("#printouts"), "Enter opens the printouts");
    assert.match(await page.textContent("#printout-text"), /function keys F1 to F8/);
    await page.keyboard.press("Tab");
    assert.ok(["Save as text file", "Close"].includes((await focused()).text));
    await page.keyboard.press("Escape");
    assert.ok(!(await page.isVisible("#printouts")));
    assert.equal((await focused()).id, "printouts-button", "the focus is back on the button");
    // Esc on a button: back to the course, whose keys work again.
    await page.keyboard.press("Escape");
    assert.equal((await focused()).id, "screen-box");
    const [menu] = await playInBrowser(page, "key Esc\nwait 0.5\nscreen\n");
    assert.match(menu.text, /COURSE MENU/);
    assert.deepEqual(errors, []);
  });

  test("?printer=none: nothing is printed, the page says printing is off, the course goes on", async () => {
    const { page, errors } = await fresh("?virtualtime&printer=none&nosound");
    assert.equal(await page.isVisible("#notice"), false);
    const screens = await playInBrowser(page, toThePrintPage + "key PgDn\nwait 0.5\nscreen\n");
    assert.equal(await page.evaluate(() => window.pcprimer.printouts()), "");
    assert.equal(await page.getAttribute("#printouts-button", "aria-disabled"), "true");
    assert.match(await page.textContent("#notice"), /Printing is off: the address of this page has printer=none/);
    assert.ok(screens[0].text.trim() !== "");
    assert.deepEqual(errors, []);
  });
});

describe("on the real clock", () => {
  test("a waiting page sleeps until its key, and a key wakes it at once", async () => {
    const { page } = await fresh("?nosound&edition=us");
    await waitForText(page, "These pages turn by themselves", 30000);
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => window.pcprimer.liveText() !== "" && window.screenText().includes("BASIC"));
    await page.waitForTimeout(500);
    const before = await page.evaluate(() => window.pcprimer.counts());
    await page.waitForTimeout(3000);
    const after = await page.evaluate(() => window.pcprimer.counts());
    const perSecond = (k) => (after[k] - before[k]) / 3;
    // The menu waits for a key only: it tells the host so, which sleeps through the timer's
    // ticks (one wake-up every longest sleep, 2 s), and it shows nothing new meanwhile.
    assert.ok(perSecond("waits") <= 1, JSON.stringify(perSecond("waits")));
    assert.ok(perSecond("turns") <= 2, "no busy running while the menu waits");
    assert.equal(perSecond("frames"), 0);
    // Down moves the menu's bar: a new picture on the canvas. Without the key ending the
    // sleep it would wait for the next tick, half a tick on average.
    const delays = [];
    for (let i = 0; i < 7; ++i) {
      await page.waitForTimeout(130);
      delays.push(await page.evaluate((code) => new Promise((resolve) => {
        const frames = window.pcprimer.counts().frames;
        const t0 = performance.now();
        const look = () => (window.pcprimer.counts().frames > frames
          ? resolve(performance.now() - t0) : setTimeout(look, 0));
        window.dispatchEvent(new KeyboardEvent("keydown", { code, key: code }));
        window.dispatchEvent(new KeyboardEvent("keyup", { code, key: code }));
        look();
      }), i % 2 ? "ArrowUp" : "ArrowDown"));
    }
    const ms = [...delays].sort((a, b) => a - b)[3];
    assert.ok(ms < 20, `the menu moved a median ${ms.toFixed(1)} ms after the key [${delays}]`);
  });
});

describe("offline", () => {
  test("once loaded, the page opens again with the server gone", async () => {
    const ownSite = await serveSite();
    const page = await browser.context.newPage();
    try {
      await page.goto(ownSite.url + "?nosound");
      const kept = await page.evaluate(() => Promise.race([
        navigator.serviceWorker.ready.then(() => true),
        new Promise((resolve) => setTimeout(() => resolve(false), 10000))]));
      assert.ok(kept, "the page's files are kept");
      await ownSite.close();
      await page.goto(ownSite.url + "?nosound&edition=us");
      await page.waitForFunction(() => window.pcprimer && window.pcprimer.readyMs !== null);
      await page.click("#start");
      await waitForText(page, "One moment, please");
    } finally {
      await page.close();
      await ownSite.close();
    }
  });
});

describe("the screen", () => {
  test("is read out when a page is drawn, not on every change", async () => {
    const { page } = await fresh("?clock=1985-06-03T09:00:00&nosound");
    // The start screens scroll and flash for several seconds: a few readings at most.
    await waitForText(page, "One moment, please");
    const live = await page.evaluate(() => document.getElementById("screen-text").getAttribute("aria-live"));
    assert.equal(live, "polite");
    await page.waitForFunction(() => window.pcprimer.liveText().includes("One moment, please"));
    assert.doesNotMatch(await page.evaluate(() => window.pcprimer.liveText()), /[█▀▄─═│]/,
      "pictures are not read out");
    await page.waitForTimeout(3000);
    assert.ok(await page.evaluate(() => window.pcprimer.announcements()) <= 6);
  });

  test("fills the window by whole numbers, pixelated, in the border colour; ?mono has no colour", async () => {
    const { page } = await fresh("?mono&nosound");
    await waitForText(page, "One moment, please");
    const look = await page.evaluate(() => {
      const c = document.getElementById("screen");
      const data = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
      let coloured = 0;
      for (let i = 0; i < data.length; i += 4)
        if (Math.max(data[i], data[i + 1], data[i + 2]) - Math.min(data[i], data[i + 1], data[i + 2]) > 40) ++coloured;
      return { scale: c.getBoundingClientRect().width / c.width, rendering: getComputedStyle(c).imageRendering, coloured };
    });
    assert.equal(look.scale, Math.round(look.scale));
    assert.ok(look.scale >= 1);
    assert.equal(look.rendering, "pixelated");
    assert.equal(look.coloured, 0);
  });
});

describe("the editions", () => {
  const script = "wait 12\nscreen\nkey Esc\nwait 0.5\nscreen\n";
  const query = "?virtualtime&clock=1985-06-03T09:00:00&nosound";
  const texts = (screens) => screens.map((s) => `${s.at}\n${s.text}`);

  test("?edition=de shows the German course as the headless host does", async () => {
    const { page, errors } = await fresh(query + "&edition=de");
    const german = playHeadless(script, nativeDataOf("de"));
    assert.deepEqual(texts(await playInBrowser(page, script)), texts(german));
    assert.notDeepEqual(texts(german), texts(playHeadless(script)), "the editions differ");
    assert.deepEqual(errors, []);
  });

  test("a German browser gets the German edition unless the address says otherwise", async () => {
    const german = await launch({ locale: "de-DE" });
    try {
      for (const [extra, data] of [["", nativeDataOf("de")], ["&edition=us", undefined]]) {
        const { page, errors } = await openCourse(german.context, site.url, query + extra);
        assert.deepEqual(texts(await playInBrowser(page, script)), texts(playHeadless(script, data)),
          `query ${query + extra}`);
        assert.deepEqual(errors, []);
      }
    } finally {
      await german.close();
    }
  });
});

// The RGB pixels of a picture the headless host wrote (8-bit RGB rows, filter 0).
function readPng(file) {
  const bytes = readFileSync(file);
  let width = 0, height = 0;
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const size = bytes.readUInt32BE(at);
    const type = bytes.toString("latin1", at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + size);
    if (type === "IHDR") { width = body.readUInt32BE(0); height = body.readUInt32BE(4); }
    if (type === "IDAT") data.push(body);
    at += 12 + size;
  }
  const raw = inflateSync(Buffer.concat(data));
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; ++y) raw.copy(rgb, y * width * 3, y * (width * 3 + 1) + 1, (y + 1) * (width * 3 + 1));
  return { width, height, rgb };
}

describe("the cursor", () => {
  // At the DOS lesson's prompt: the canvas with the cursor element over it is the headless
  // host's picture, the cursor in its shown phase.
  const toThePrompt = toTheDosPrompt.slice(0, toTheDosPrompt.indexOf("type DIR"));

  test("stands over its cell with the PC's shape and colour, as in the headless picture", async () => {
    for (const query of ["", "&mono"]) {
      const { page, errors } = await fresh(`?virtualtime&clock=1985-06-03T09:00:00&nosound${query}`);
      await playInBrowser(page, toThePrompt);
      const dir = mkdtempSync(join(tmpdir(), "pcprimer-cursor-"));
      try {
        const file = join(dir, "prompt.png"), script = join(dir, "script.txt");
        writeFileSync(script, `${toThePrompt}png ${file}\n`);
        execFileSync(nativeProgram, ["--headless", "--script", script, "--data", nativeData,
          ...(query ? ["--mono"] : [])]);
        const want = readPng(file);
        const seen = await page.evaluate(() => {
          const c = document.getElementById("screen");
          const cursor = document.getElementById("cursor");
          const box = c.getBoundingClientRect(), at = cursor.getBoundingClientRect();
          const scale = box.width / c.width;
          const x = Math.round((at.left - box.left) / scale), y = Math.round((at.top - box.top) / scale);
          const picture = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
          const cell = cursor.getContext("2d").getImageData(0, 0, cursor.width, cursor.height).data;
          for (let row = 0; row < cursor.height; ++row)
            for (let col = 0; col < cursor.width; ++col) {
              const from = (row * cursor.width + col) * 4;
              if (cell[from + 3] === 0) continue;
              const to = ((y + row) * c.width + x + col) * 4;
              for (let k = 0; k < 3; ++k) picture[to + k] = cell[from + k];
            }
          const rgb = [];
          for (let i = 0; i < picture.length; i += 4) rgb.push(picture[i], picture[i + 1], picture[i + 2]);
          const style = getComputedStyle(cursor);
          return { width: c.width, height: c.height, rgb, x, y, size: [at.width / scale, at.height / scale],
            rendering: style.imageRendering, visibility: style.visibility };
        });
        assert.equal(seen.width, want.width);
        assert.equal(seen.height, want.height);
        assert.deepEqual(seen.size, [8, 16], query);
        assert.equal(seen.rendering, "pixelated");
        assert.equal(seen.visibility, "visible");
        let differ = 0;
        for (let i = 0; i < want.rgb.length; ++i) if (seen.rgb[i] !== want.rgb[i]) ++differ;
        assert.equal(differ, 0, `${query}: the cursor at picture pixel ${seen.x},${seen.y}`);
        assert.deepEqual(errors, []);
      } finally {
        rmSync(dir, { recursive: true, force: true });
      }
    }
  });

  test("blinks at the PC's pace without a new picture on the canvas", async () => {
    const { page } = await fresh("?nosound&edition=us&clock=1985-06-03T09:00:00");
    await waitForText(page, "These pages turn by themselves", 30000);
    await page.keyboard.press("Escape");
    await page.waitForTimeout(400);
    for (let i = 0; i < 4; ++i) await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await page.waitForTimeout(600);
    for (let i = 0; i < 15; ++i) { await page.keyboard.press("PageDown"); await page.waitForTimeout(350); }
    await page.keyboard.press("Enter");
    await page.waitForTimeout(300);
    await page.keyboard.press("Enter");
    await page.waitForTimeout(500);
    assert.match(await screen(page), /A>/);
    const seen = await page.evaluate(() => new Promise((resolve) => {
      const cursor = document.getElementById("cursor");
      const frames = window.pcprimer.counts().frames;
      const waits = window.pcprimer.counts().waits;
      const phases = [];
      const t0 = performance.now();
      const look = () => {
        phases.push(getComputedStyle(cursor).opacity);
        if (performance.now() - t0 < 1500) setTimeout(look, 20);
        else resolve({ frames: window.pcprimer.counts().frames - frames, phases,
          waits: window.pcprimer.counts().waits - waits, visibility: getComputedStyle(cursor).visibility });
      };
      look();
    }));
    assert.equal(seen.visibility, "visible");
    assert.equal(seen.frames, 0, "no picture drawn for a blink phase");
    // 7.5 phases a second, one shown and one not: about 11 changes in 1.5 s.
    let changes = 0;
    for (let i = 1; i < seen.phases.length; ++i) if (seen.phases[i] !== seen.phases[i - 1]) ++changes;
    assert.ok(changes >= 8 && changes <= 13, `${changes} phase changes [${seen.phases}]`);
    assert.ok(new Set(seen.phases).size === 2, String(seen.phases));
    // The prompt waits for a key and tells the host so: neither the blinking nor the timer's
    // ticks wake it, only the longest sleep (2 s) ends.
    assert.ok(seen.waits <= 2, `${seen.waits} sleeps`);
  });
});
