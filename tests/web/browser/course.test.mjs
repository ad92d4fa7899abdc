// SPDX-License-Identifier: GPL-2.0-or-later
// The course in Chromium: the page against the headless host, and what only a browser does
// (sound, printouts, the key buttons, the screen's text for screen readers).
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { readFileSync } from "node:fs";
import { launch, openCourse, screen, serveSite, waitForText } from "./support.mjs";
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
