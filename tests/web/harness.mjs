// Shared by the browser tests: a static server for the built site and Debian's
// Chromium driven by puppeteer-core, with the console watched for errors.
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { existsSync } from "node:fs";
import { join, extname, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { execFileSync } from "node:child_process";
import os from "node:os";
import fs from "node:fs";
import puppeteer from "puppeteer-core";

const here = dirname(fileURLToPath(import.meta.url));
export const siteDir = resolve(process.env.BAYLINE_SITE || join(here, "../../build/web/site"));

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".svg": "image/svg+xml", ".webmanifest": "application/manifest+json",
};

// Serves the site on a free port of 127.0.0.1. Resolves to { url, close, requests }.
// `routes` answers other paths: { "/clock": (req, res) => ... }.
export async function serveSite(dir = siteDir, routes = {}) {
  const requests = [];
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, "http://x").pathname);
    requests.push(path);
    if (routes[path]) return routes[path](req, res);
    let file = join(dir, path.endsWith("/") ? path + "index.html" : path);
    if (!file.startsWith(dir)) { res.writeHead(403).end(); return; }
    try {
      const body = await readFile(file);
      res.writeHead(200, { "Content-Type": types[extname(file)] || "application/octet-stream", "Cache-Control": "no-cache" });
      res.end(body);
    } catch {
      res.writeHead(404).end("not found");
    }
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  const { port } = server.address();
  return { url: `http://127.0.0.1:${port}/`, requests, close: () => {
    server.closeAllConnections();
    return new Promise((ok) => server.close(ok));
  } };
}

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch { /* next */ }
  }
  throw new Error("no Chromium on PATH (set CHROMIUM)");
}

// A fresh browser with its own profile; `profile` keeps one across launches.
export async function launch({ profile } = {}) {
  const userDataDir = profile || fs.mkdtempSync(join(os.tmpdir(), "bayline-chromium-"));
  const args = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--ignore-gpu-blocklist"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: findChromium(), userDataDir, args, headless: true,
    protocolTimeout: 120000 });
  return { browser, userDataDir };
}

// A page whose console errors and uncaught exceptions are collected in `errors`.
export async function openPage(browserOrPage, url, { width = 844, height = 390, touch = false } = {}) {
  const page = browserOrPage.newPage ? await browserOrPage.newPage() : browserOrPage;
  const errors = [];
  const log = [];
  page.on("console", (m) => {
    log.push(m.text());
    if (m.type() === "error") errors.push(m.text());
  });
  page.on("pageerror", (e) => errors.push(String(e) + (process.env.BAYLINE_STACKS ? "\n" + e.stack : "")));
  await page.setViewport({ width, height, hasTouch: touch, isMobile: touch, isLandscape: width > height,
    deviceScaleFactor: 1 });
  await page.goto(url, { waitUntil: "load" });
  return { page, errors, log };
}

// The game's own answer about itself (scene, prefs, bus, drive input).
export async function gameState(page) {
  return page.evaluate(() => {
    if (!window.Module || !Module.calledRun || !Module._bayline_web_state) return null;
    return JSON.parse(UTF8ToString(Module._bayline_web_state()));
  });
}

export async function controls(page) {
  return page.evaluate(() => JSON.parse(UTF8ToString(Module._bayline_web_controls())));
}

export async function waitFor(page, what, predicate, timeoutMs = 60000) {
  const start = Date.now();
  let last = null;
  while (Date.now() - start < timeoutMs) {
    last = await gameState(page).catch(() => null);
    if (last && predicate(last)) return last;
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error(`timed out waiting for ${what}; last state: ${JSON.stringify(last && { ...last, prefs: undefined })}`);
}

export async function waitForScene(page, scene, timeoutMs = 60000) {
  return waitFor(page, `scene '${scene}'`, (s) => s.scene === scene && !s.loading && s.frame > 0, timeoutMs);
}

export function siteBuilt() {
  return existsSync(join(siteDir, "bayline.wasm"));
}
