// SPDX-License-Identifier: GPL-2.0-or-later
// The page for every visitor: a keyboard alone reaches every control and comes back, the
// live region reads what matters, a narrow window shows the whole screen, and what goes
// wrong is told on the page.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { cpSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launch, serveSite, siteDir, waitForText } from "./support.mjs";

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

async function open(query, { start = true, viewport } = {}) {
  for (const p of browser.context.pages()) await p.close();
  const page = await browser.context.newPage();
  if (viewport) await page.setViewportSize(viewport);
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(site.url + query);
  if (start) {
    await page.waitForFunction(() => window.pcprimer && window.pcprimer.readyMs !== null);
    // A keyboard alone starts the course: Tab only moves on, another key starts it.
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => window.pcprimer.started()), false, "Tab does not start");
    await page.keyboard.press("Enter");
  }
  return { page, errors };
}

const live = (page) => page.evaluate(() => window.pcprimer.liveText());
const focused = (page) => page.evaluate(() => {
  const e = document.activeElement;
  return { id: e.id, text: e.textContent.trim(), tag: e.tagName };
});

async function toTheMenu(page) {
  await waitForText(page, "These pages turn by themselves", 30000);
  await page.keyboard.press("Escape");
  await waitForText(page, "COURSE MENU");
}

// Presses PgDn until the screen shows `text`.
async function pageTo(page, text, most = 30) {
  for (let i = 0; i < most; ++i) {
    if ((await page.evaluate(() => window.screenText())).includes(text)) return;
    await page.keyboard.press("PageDown");
    await page.waitForTimeout(250);
  }
  await waitForText(page, text, 1000);
}

describe("a keyboard alone", () => {
  test("Shift+Tab from the first button goes back to the course, and a button's keys still work", async () => {
    const { page } = await open("?nosound");
    await toTheMenu(page);
    await page.waitForFunction(() => window.pcprimer.liveText().includes("COURSE MENU"));
    await page.keyboard.press("Control+BracketRight");
    await page.keyboard.press("Tab");
    await page.keyboard.press("Shift+Tab");
    assert.equal((await focused(page)).id, "screen-box");
    // The prefix was forgotten with the focus: Down moves the bar, not a stand-in.
    await page.keyboard.press("ArrowDown");
    await page.waitForFunction(() => window.pcprimer.liveText() === "2 The keyboard");
  });
});

describe("the live region", () => {
  test("in the menu names the highlighted lesson, follows the bar and reads the panel apart", async () => {
    const { page } = await open("?nosound");
    await toTheMenu(page);
    await page.waitForFunction(() => window.pcprimer.liveText().includes("COURSE MENU"));
    const lines = (await live(page)).split("\n");
    assert.ok(lines.includes("1 Using the course"), lines.join("\n"));
    assert.equal(lines.at(-1), "Highlighted: 1 Using the course");
    // The panel beside the lessons comes after them, not inside their lines.
    const last = lines.indexOf("7 The end of the course");
    const panel = lines.indexOf("Bar up 8");
    assert.ok(last >= 0 && panel > last, lines.join("\n"));
    assert.doesNotMatch(lines.join("\n"), /[─═►◄▲▼☻♫♪]/);
    for (const [key, lesson] of [["ArrowDown", "2 The keyboard"], ["ArrowDown", "3 The printer"],
      ["ArrowUp", "2 The keyboard"]]) {
      await page.keyboard.press(key);
      await page.waitForFunction((t) => window.pcprimer.liveText() === t, lesson);
    }
  });

  test("at the DOS prompt tells the new lines, not the whole screen again", async () => {
    const { page } = await open("?nosound&clock=1985-06-03T09:00:00");
    await toTheMenu(page);
    for (let i = 0; i < 4; ++i) await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await pageTo(page, "Enter new date:");
    await page.keyboard.press("Enter");
    await waitForText(page, "Enter new time:");
    await page.keyboard.press("Enter");
    await waitForText(page, "Type the command DIR");
    await page.waitForFunction(() => window.pcprimer.liveText().includes("Type the command DIR"));
    await page.keyboard.type("dir", { delay: 40 });
    await page.waitForTimeout(700); // a pause in typing
    assert.equal(await live(page), "A>dir", "the typed line, not the page again");
    await page.keyboard.press("Enter");
    await waitForText(page, "What DIR showed");
    await page.waitForFunction(() => window.pcprimer.liveText().includes("What DIR showed"));
    const told = await live(page);
    assert.match(told, /LETTER 1880 12-31-79/);
    assert.match(told, /3 File\(s\) 4412 bytes free/);
    assert.doesNotMatch(told, /Listing the files/);
    // The panel beside the practice screen stood as it was: it is not read again.
    assert.doesNotMatch(told, /Your practice|Two pretend/);
  });

  test("leaves out the printer's paper edges and tear line", async () => {
    const { page } = await open("?nosound");
    await toTheMenu(page);
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await waitForText(page, "Lesson 3");
    await pageTo(page, "▒▒▒▒|");
    await page.waitForTimeout(4500);
    assert.doesNotMatch(await live(page), /[|▒░]|- - -/);
  });
});

describe("a narrow window", () => {
  test("360 CSS pixels wide shows the whole screen, scaled down smoothly", async () => {
    const { page } = await open("?nosound", { viewport: { width: 360, height: 640 } });
    await waitForText(page, "One moment, please");
    const look = await page.evaluate(() => {
      const r = document.getElementById("screen").getBoundingClientRect();
      return { left: r.left, right: r.right, width: r.width, height: r.height,
        scroll: document.documentElement.scrollWidth,
        rendering: getComputedStyle(document.getElementById("screen")).imageRendering };
    });
    assert.ok(look.left >= 0 && look.right <= 360, JSON.stringify(look));
    assert.ok(look.width >= 350, `the screen fills the width: ${look.width}`);
    assert.ok(Math.abs(look.width / look.height - 672 / 432) < 0.01, "in proportion");
    assert.ok(look.scroll <= 360, "nothing to scroll to sideways");
    assert.equal(look.rendering, "auto");
  });
});

describe("failures told on the page", () => {
  test("a missing program file, not Loading… for ever", async () => {
    for (const file of ["pcprimer.wasm", "pcprimer.js"]) {
      const dir = mkdtempSync(join(tmpdir(), "pcprimer-site-"));
      cpSync(siteDir, dir, { recursive: true });
      rmSync(join(dir, file));
      const ownSite = await serveSite(dir);
      for (const p of browser.context.pages()) await p.close();
      const page = await browser.context.newPage();
      try {
        await page.goto(ownSite.url + "?nosound");
        await page.waitForFunction(() => window.pcprimer.stopped(), null, { timeout: 10000 });
        const told = await page.evaluate(() => window.pcprimer.notices().join(" "));
        assert.match(told, /could not be loaded/, file);
        assert.match(await page.textContent("#start"), /could not be loaded/);
        assert.ok(await page.isVisible("#notice"));
      } finally {
        await page.close();
        await ownSite.close();
        rmSync(dir, { recursive: true, force: true });
      }
    }
  });

  test("a bad clock and an unknown edition are told; DE in capitals is German", async () => {
    const cases = [
      ["?clock=1985-13-01T09:00:00", "en", /clock \u201c1985-13-01T09:00:00\u201d.*this computer's clock/],
      ["?clock=tomorrow&edition=DE", "de", /Uhrzeit \u201etomorrow\u201c/],
      ["?edition=fr", "en", /edition \u201cfr\u201d.*US edition/],
      ["?edition=DE", "de", null],
    ];
    for (const [query, lang, told] of cases) {
      const { page } = await open(query + "&nosound", { start: false });
      await page.waitForFunction(() => window.pcprimer && window.pcprimer.readyMs !== null);
      assert.equal(await page.evaluate(() => document.documentElement.lang), lang, query);
      const notices = (await page.evaluate(() => window.pcprimer.notices())).join(" ");
      if (told) assert.match(notices, told, query);
      else assert.equal(notices, "", query);
      assert.equal(await page.isVisible("#notice"), told !== null);
    }
  });

  test("Ctrl+Q says what leaving means in a browser, and offers to begin again", async () => {
    const { page, errors } = await open("?nosound");
    await waitForText(page, "These pages turn by themselves", 30000);
    await page.keyboard.press("Control+KeyQ");
    await page.waitForFunction(() => window.pcprimer.stopped(), null, { timeout: 5000 });
    assert.match((await page.evaluate(() => window.pcprimer.notices())).join(" "), /You have left the course/);
    assert.equal(await page.textContent("#start"), "Begin again");
    assert.equal((await focused(page)).id, "start");
    assert.deepEqual(errors, []);
  });
});

describe("keys", () => {
  test("F11 and F12 reach the keyboard lesson; the browser's zoom keys stay the browser's", async () => {
    const { page } = await open("?nosound");
    await toTheMenu(page);
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await pageTo(page, "Your turn: press any key");
    await page.evaluate(() => {
      window.seen = {};
      window.addEventListener("keydown", (e) => { window.seen[`${e.ctrlKey ? "Ctrl+" : ""}${e.code}`] = e.defaultPrevented; });
    });
    for (const [key, name] of [["F11", "F11, function key 11"], ["F12", "F12, function key 12"]]) {
      await page.keyboard.press(key);
      await waitForText(page, name, 3000);
    }
    for (const key of ["Control+Equal", "Control+Minus", "Control+Digit0"]) await page.keyboard.press(key);
    const seen = await page.evaluate(() => window.seen);
    assert.equal(seen.F11, true);
    assert.equal(seen.F12, true);
    for (const code of ["Ctrl+Equal", "Ctrl+Minus", "Ctrl+Digit0"]) assert.equal(seen[code], false, code);
  });
});

describe("the lock buttons", () => {
  test("after the Caps Lock button the letters typed on the keyboard arrive as capitals", async () => {
    const { page } = await open("?nosound&clock=1985-06-03T09:00:00");
    await toTheMenu(page);
    for (let i = 0; i < 4; ++i) await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await pageTo(page, "Enter new date:");
    await page.keyboard.press("Enter");
    await waitForText(page, "Enter new time:");
    await page.keyboard.press("Enter");
    await waitForText(page, "Type the command DIR");
    await page.click("#keys button[data-keys=CapsLock]");
    await page.waitForTimeout(300);
    assert.equal((await page.evaluate(() => document.activeElement.id)), "screen-box",
      "a click keeps the focus on the course");
    await page.keyboard.type("dir", { delay: 40 });
    await waitForText(page, "A>DIR", 3000);
    await page.keyboard.type("S", { delay: 40 }); // Shift with Caps Lock: small
    await waitForText(page, "A>DIRs", 3000);
  });
});

describe("animation", () => {
  test("runs only while something of it is shown: none before the start or with the cursor hidden", async () => {
    const { page } = await open("?nosound", { start: false });
    await page.waitForFunction(() => window.pcprimer && window.pcprimer.readyMs !== null);
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => document.getAnimations().length), 0, "start overlay");
    await page.keyboard.press("Enter");
    await toTheMenu(page);
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => document.getAnimations().length), 0, "menu, no cursor");
    for (let i = 0; i < 4; ++i) await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await pageTo(page, "Enter new date:");
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => document.getAnimations().length), 1, "the prompt's cursor blinks");
  });
});

describe("the offline copy", () => {
  test("keeps one copy of each file, whatever the address's options", async () => {
    const ownSite = await serveSite();
    for (const p of browser.context.pages()) await p.close();
    const page = await browser.context.newPage();
    try {
      await page.goto(ownSite.url + "?nosound");
      await page.evaluate(() => navigator.serviceWorker.ready);
      for (const query of ["?edition=de", "index.html?mono&nosound", "?clock=1985-06-03T09:00:00"]) {
        await page.goto(ownSite.url + query);
        await page.waitForFunction(() => window.pcprimer && window.pcprimer.readyMs !== null);
      }
      await page.waitForTimeout(500); // the last copies are put away
      const kept = await page.evaluate(async () => {
        const all = [];
        for (const name of await caches.keys())
          for (const r of await (await caches.open(name)).keys()) all.push(new URL(r.url).pathname + new URL(r.url).search);
        return all.sort();
      });
      assert.deepEqual(kept, ["/index.html", "/pcprimer-page.css", "/pcprimer-page.js", "/pcprimer.js",
        "/pcprimer.wasm"]);
    } finally {
      await page.close();
      await ownSite.close();
    }
  });
});
