// SPDX-License-Identifier: GPL-2.0-or-later
// What the browser tests share: the built page served on 127.0.0.1, Chromium found on PATH
// (or in PCPRIMER_CHROMIUM) driven by playwright-core, and the page's own functions.
import { execFileSync } from "node:child_process";
import { createReadStream, existsSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { extname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

export const sourceDir = resolve(fileURLToPath(import.meta.url), "../../../..");
export const siteDir = process.env.PCPRIMER_WEB_DIR ?? join(sourceDir, "build/web");
export const nativeProgram = process.env.PCPRIMER_EXECUTABLE ?? join(sourceDir, "build/release/pcprimer");
export const nativeData = process.env.PCPRIMER_DATA_DIR ?? join(sourceDir, "build/release/data/us");
// Another edition's data beside the US one.
export const nativeDataOf = (edition) => join(resolve(nativeData, ".."), edition);

const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
  ".wasm": "application/wasm", ".data": "application/octet-stream" };

// A static server for the built page on a free port of 127.0.0.1.
export async function serveSite(dir = siteDir) {
  if (!existsSync(join(dir, "index.html"))) throw new Error(`no page in ${dir}: build the web preset`);
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = resolve(dir, "." + (path.endsWith("/") ? path + "index.html" : path));
    if (!file.startsWith(resolve(dir)) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "content-type": types[extname(file)] ?? "application/octet-stream" });
    createReadStream(file).pipe(res);
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const close = () => new Promise((ok) => { server.close(ok); server.closeAllConnections(); });
  return { url, close };
}

export function chromiumPath() {
  if (process.env.PCPRIMER_CHROMIUM) return process.env.PCPRIMER_CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch { /* not this one */ }
  }
  throw new Error("no chromium on PATH (set PCPRIMER_CHROMIUM)");
}

// Headless Chromium in a fresh profile; the closed network here refuses its background
// connections, so they are turned off.
export async function launch(extra = {}) {
  const profile = mkdtempSync(join(tmpdir(), "pcprimer-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    ...extra,
    executablePath: chromiumPath(),
    headless: true,
    acceptDownloads: true,
    viewport: process.env.PCPRIMER_VIEWPORT ? JSON.parse(process.env.PCPRIMER_VIEWPORT) : { width: 1400, height: 1000 },
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--autoplay-policy=user-gesture-required"],
  });
  const close = async () => { await context.close(); rmSync(profile, { recursive: true, force: true }); };
  return { context, close, profile };
}

// Opens the page with the given address options and starts it as a person would.
export async function openCourse(context, url, query = "") {
  const page = context.pages()[0] ?? (await context.newPage());
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  await page.goto(url + query);
  await page.waitForFunction(() => window.pcprimer && window.pcprimer.readyMs !== null);
  await page.click("#start");
  return { page, errors };
}

export const screen = (page) => page.evaluate(() => window.screenText());

// Waits until the screen shows `text` (real time).
export async function waitForText(page, text, timeout = 15000) {
  await page.waitForFunction((t) => window.screenText().includes(t), text, { timeout });
}
