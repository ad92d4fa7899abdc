// SPDX-License-Identifier: GPL-2.0-or-later
// The browser page in headless Chromium, served from 127.0.0.1: time from opening the
// address to the page being ready and to the course's first screen, the size of what it
// loads (raw, gzip and brotli), and the CPU of its renderer process while a page waits
// (from /proc, over 20 s by default). Medians over a few runs.
// Usage: node bench/web_bench.mjs [RUNS] [IDLE_SECONDS] [IDLE_RUNS]   (build the web preset first; the
// driver comes from tests/web: npm ci --prefix tests/web)
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { brotliCompressSync, gzipSync, constants } from "node:zlib";
import { launch, serveSite, siteDir } from "../tests/web/browser/support.mjs";

const runs = Number(process.argv[2] ?? 5);
const idleSeconds = Number(process.argv[3] ?? 20);
const idleRuns = Number(process.argv[4] ?? 1); // each waiting page measured this often
const tick = 100; // USER_HZ on Linux
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function sizes() {
  let raw = 0, gzip = 0, brotli = 0;
  const rows = [];
  for (const name of readdirSync(siteDir)) {
    const bytes = readFileSync(join(siteDir, name));
    const g = gzipSync(bytes, { level: 9 }).length;
    const b = brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
    rows.push(`  ${name.padEnd(20)} ${String(bytes.length).padStart(9)} ${String(g).padStart(9)} ${String(b).padStart(9)}`);
    raw += bytes.length; gzip += g; brotli += b;
  }
  console.log("what the page loads: bytes raw, gzip -9, brotli");
  for (const r of rows) console.log(r);
  console.log(`  ${"all".padEnd(20)} ${String(raw).padStart(9)} ${String(gzip).padStart(9)} ${String(brotli).padStart(9)}`);
}

function processes() {
  const all = new Map();
  for (const d of readdirSync("/proc")) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, "utf8");
      const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      // Chromium rewrites its processes' titles: match on the whole command line.
      const cmd = readFileSync(`/proc/${d}/cmdline`, "utf8").replaceAll("\0", " ");
      all.set(Number(d), { ppid: Number(f[1]), cpu: (Number(f[11]) + Number(f[12])) / tick, cmd });
    } catch { /* gone */ }
  }
  return all;
}

// The processes of the browser whose profile is `profile`: the browser and all it started
// (renderers, GPU, network, audio), or only its renderers.
function renderers(profile, all_ = false) {
  const all = processes();
  const browser = [...all].find(([, p]) => p.cmd.includes(profile) && !p.cmd.includes("--type="));
  if (!browser) return [];
  const mine = new Set([browser[0]]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const [pid, p] of all) if (!mine.has(pid) && mine.has(p.ppid)) { mine.add(pid); grew = true; }
  }
  return [...mine].filter((pid) => all_ || all.get(pid).cmd.includes("--type=renderer "));
}

const cpuOf = (pids) => { const all = processes(); return pids.reduce((s, pid) => s + (all.get(pid)?.cpu ?? 0), 0); };

async function openAndStart(context, url) {
  const page = await context.newPage();
  const t0 = Date.now();
  await page.goto(url);
  await page.waitForFunction(() => window.pcprimer && window.pcprimer.readyMs !== null);
  const ready = Date.now() - t0;
  await page.click("#start");
  await page.waitForFunction(() => window.pcprimer.firstScreenMs() !== null);
  const first = Date.now() - t0;
  // The page's own clock: navigation start to the first screen drawn on the canvas.
  const own = await page.evaluate(() => window.pcprimer.firstScreenMs());
  return { page, ready, first, own };
}

// steps null: the page is left at its start overlay; "blank": an empty page, the browser's
// own floor.
async function idleCpu(browser, url, what, steps) {
  let page;
  if (steps === "blank") {
    page = await browser.context.newPage();
    await page.goto("about:blank");
    await page.evaluate(() => {
      window.pcprimer = { audioState: () => "none",
        counts: () => ({ waits: 0, turns: 0, frames: 0, runningMs: 0, drawingMs: 0 }) };
    });
    steps = [];
  } else if (steps === null) {
    page = await browser.context.newPage();
    await page.goto(url);
    await page.waitForFunction(() => window.pcprimer && window.pcprimer.readyMs !== null);
  } else {
    ({ page } = await openAndStart(browser.context, url));
    await page.waitForFunction(() => window.screenText().includes("These pages turn by themselves"), null, { timeout: 30000 });
  }
  for (const step of steps ?? []) {
    if (step.key) await page.keyboard.press(step.key);
    if (step.ms) await page.waitForTimeout(step.ms);
  }
  await page.waitForTimeout(3000); // the audio device has gone idle, the page stands
  const audio = await page.evaluate(() => window.pcprimer.audioState());
  const pids = renderers(browser.profile);
  const everyone = renderers(browser.profile, true);
  const before = pids.map((pid) => cpuOf([pid])), t0 = Date.now();
  const everyoneBefore = cpuOf(everyone);
  const n0 = await page.evaluate(() => window.pcprimer.counts());
  await page.waitForTimeout(idleSeconds * 1000);
  const n1 = await page.evaluate(() => window.pcprimer.counts());
  const seconds = (Date.now() - t0) / 1000;
  const used = pids.map((pid, i) => (100 * (cpuOf([pid]) - before[i])) / seconds);
  const all = used.reduce((a, b) => a + b, 0);
  const browserAll = (100 * (cpuOf(everyone) - everyoneBefore)) / seconds;
  console.log(`  idle renderer CPU, ${what} (audio ${audio}): busiest renderer ${Math.max(0, ...used).toFixed(2)} %, ` +
    `all ${pids.length} renderers ${all.toFixed(2)} %, all ${everyone.length} browser processes ` +
    `${browserAll.toFixed(2)} % of a core over ${idleSeconds} s; per second ` +
    `${((n1.waits - n0.waits) / seconds).toFixed(1)} sleeps, ${((n1.turns - n0.turns) / seconds).toFixed(1)} ` +
    `busy turns, ${((n1.frames - n0.frames) / seconds).toFixed(1)} frames, ` +
    `${((n1.runningMs - n0.runningMs) / seconds).toFixed(2)} ms running the course, of which ` +
    `${((n1.drawingMs - n0.drawingMs) / seconds).toFixed(2)} ms putting pictures on the canvas`);
  await page.close();
  return { busiest: Math.max(0, ...used), browserAll };
}

// PCPRIMER_BENCH_ONLY=TEXT: only the waiting states whose name holds TEXT.
async function idleMedian(browser, url, what, steps) {
  if (process.env.PCPRIMER_BENCH_ONLY && !what.includes(process.env.PCPRIMER_BENCH_ONLY)) return;
  const busiest = [], everyone = [];
  for (let i = 0; i < idleRuns; ++i) {
    const r = await idleCpu(browser, url, what, steps);
    busiest.push(r.busiest);
    everyone.push(r.browserAll);
  }
  console.log(`idle CPU, ${what}: median of all browser processes ${median(everyone).toFixed(2)} % ` +
    `[${everyone.map((x) => x.toFixed(2)).join(", ")}], of the busiest renderer ` +
    `${median(busiest).toFixed(2)} % [${busiest.map((x) => x.toFixed(2)).join(", ")}] (${idleRuns} runs)`);
}

sizes();
const site = await serveSite();
const browser = await launch();
for (const p of browser.context.pages()) await p.close();
try {
  const ready = [], first = [], own = [];
  for (let i = 0; i < runs; ++i) {
    const r = await openAndStart(browser.context, site.url + "?nosound");
    ready.push(r.ready); first.push(r.first); own.push(r.own);
    await r.page.close();
  }
  console.log(`open to ready (start overlay): median ${median(ready)} ms of ${runs} [${ready.join(", ")}]`);
  console.log(`open to first screen, start clicked at once: median ${median(first)} ms [${first.join(", ")}]`);
  console.log(`  as the page measures it (navigation start to first canvas draw): median ${median(own).toFixed(0)} ms`);
  await idleMedian(browser, site.url, "blank page (the browser's floor)", "blank");
  await idleMedian(browser, site.url, "start overlay", null);
  await idleMedian(browser, site.url, "course menu (sound on)", [{ key: "Escape", ms: 500 }]);
  await idleMedian(browser, site.url + "?nosound", "course menu (?nosound)", [{ key: "Escape", ms: 500 }]);
  await idleMedian(browser, site.url + "?nosound", "DOS prompt, cursor blinking",
    [{ key: "Escape", ms: 400 }, { key: "ArrowDown" }, { key: "ArrowDown" }, { key: "ArrowDown" },
      { key: "ArrowDown" }, { key: "Enter", ms: 600 },
      ...Array(15).fill({ key: "PageDown", ms: 350 }), { key: "Enter", ms: 300 },
      { key: "Enter", ms: 300 }]);
  await idleMedian(browser, site.url + "?nosound", "BASIC lesson's A> prompt, cursor blinking",
    [{ key: "Escape", ms: 400 }, ...Array(5).fill({ key: "ArrowDown" }), { key: "Enter", ms: 600 },
      ...Array(4).fill({ key: "PageDown", ms: 350 })]);
} finally {
  await browser.close();
  await site.close();
}
