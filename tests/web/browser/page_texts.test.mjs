// SPDX-License-Identifier: GPL-2.0-or-later
// What the page says around the course speaks the edition's language: the start overlay, the
// key buttons, the help line and the printouts dialog.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launch, serveSite } from "./support.mjs";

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

async function wordsOf(context, query) {
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(site.url + query);
  await page.waitForFunction(() => window.pcprimer && window.pcprimer.readyMs !== null);
  const words = await page.evaluate(() => ({
    lang: document.documentElement.lang,
    start: document.getElementById("start").textContent,
    buttons: [...document.querySelectorAll("#keys button")].map((b) => b.textContent),
    keysLabel: document.getElementById("keys").getAttribute("aria-label"),
    help: document.getElementById("help").textContent,
    dialog: [...document.querySelectorAll("#printouts h2, #printouts button")].map((b) => b.textContent),
  }));
  await page.close();
  assert.deepEqual(errors, []);
  return words;
}

const english = {
  lang: "en",
  start: "Click or press a key to start",
  buttons: ["Ctrl+Alt+Del", "Ctrl+Break", "Shift+PrtSc", "Caps Lock", "Num Lock", "Scroll Lock",
    "Shift", "Ctrl", "Alt", "F11", "F12", "Printouts"],
  dialog: ["Printouts", "Save as text file", "Close"],
};
const german = {
  lang: "de",
  start: "Zum Beginnen klicken oder eine Taste drücken",
  buttons: ["Strg+Alt+Entf", "Strg+Untbr", "Umschalt+Druck", "Feststell", "Num", "Rollen",
    "Umschalt", "Strg", "Alt", "F11", "F12", "Ausdrucke"],
  dialog: ["Ausdrucke", "Als Textdatei speichern", "Schließen"],
};

function check(words, expected, what) {
  for (const key of ["lang", "start", "buttons", "dialog"])
    assert.deepEqual(words[key], expected[key], `${what}: ${key}`);
  const helpStart = expected === german ? "Bild↓ nächste Seite" : "PgDn next page";
  assert.ok(words.help.startsWith(helpStart), `${what}: ${words.help}`);
  assert.ok(words.keysLabel.length > 0);
}

test("the page speaks the edition's language, from the address or the browser's language", async () => {
  check(await wordsOf(browser.context, "?nosound&edition=us"), english, "?edition=us");
  check(await wordsOf(browser.context, "?nosound&edition=de"), german, "?edition=de");
  const germanBrowser = await launch({ locale: "de-DE" });
  try {
    check(await wordsOf(germanBrowser.context, "?nosound"), german, "de-DE browser");
    check(await wordsOf(germanBrowser.context, "?nosound&edition=us"), english, "de-DE, ?edition=us");
  } finally {
    await germanBrowser.close();
  }
});
