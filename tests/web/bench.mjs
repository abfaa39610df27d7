// The browser build's size and start: prints a table like tools/bench-table.sh's.
// Rows: the site's bytes as served compressed (gzip -9 and brotli, each file the
// way a server would send it) and raw; the time from navigation to the game's first
// drawn frame in headless Chromium, a first visit and a visit from the service
// worker's copy (median of the runs).
// Usage: node tests/web/bench.mjs [RUNS]      (default 5)
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { gzipSync, brotliCompressSync, constants } from "node:zlib";
import { serveSite, launch, openPage, siteDir } from "./harness.mjs";

const runs = Math.max(1, Number(process.argv[2]) || 5);
const files = readdirSync(siteDir).filter((f) => statSync(join(siteDir, f)).isFile());
let raw = 0, gz = 0, br = 0;
for (const f of files) {
  const bytes = readFileSync(join(siteDir, f));
  raw += bytes.length;
  gz += gzipSync(bytes, { level: 9 }).length;
  br += brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const site = await serveSite();
const { browser } = await launch();
const firstVisit = [], cached = [];
try {
  for (let i = 0; i < runs; ++i) {
    const ctx = await browser.createBrowserContext();
    const page = await ctx.newPage();
    for (const into of [firstVisit, cached]) {
      if (into === cached) await page.evaluate(() => navigator.serviceWorker.ready);
      await openPage(page, site.url, { width: 844, height: 390, touch: true });
      await page.waitForFunction(() => performance.getEntriesByName("bayline-first-frame").length > 0,
        { timeout: 60000, polling: 20 });
      into.push(await page.evaluate(() => performance.getEntriesByName("bayline-first-frame")[0].startTime));
    }
    await ctx.close();
  }
} finally {
  await browser.close();
  await site.close();
}

const mb = (n) => `${(n / 1e6).toFixed(2)} MB`;
const rows = [
  ["web site, brotli (what a phone downloads)", mb(br)],
  ["web site, gzip -9", mb(gz)],
  ["web site, uncompressed", mb(raw)],
  [`navigation to first frame, first visit (median of ${runs})`, `${median(firstVisit).toFixed(0)} ms`],
  [`navigation to first frame, from the offline copy (median of ${runs})`, `${median(cached).toFixed(0)} ms`],
];
const width = Math.max(...rows.map((r) => r[0].length));
console.log(`web build in headless Chromium (software WebGL) on ${runs} runs; files: ${files.join(", ")}`);
console.log(`| ${"Measure".padEnd(width)} | Result |`);
console.log(`|${"-".repeat(width + 2)}|--------|`);
for (const [what, value] of rows) console.log(`| ${what.padEnd(width)} | ${value} |`);
