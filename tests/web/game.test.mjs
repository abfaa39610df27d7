// The game in Debian's Chromium: the built site (build/web/site) served on a
// local port, played through the page as a player would, with every console
// error counted as a failure.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { serveSite, launch, openPage, gameState, controls, waitFor, waitForScene, siteDir } from "./harness.mjs";
import { decodePng, pictureContent } from "./png.mjs";

const shots = join(siteDir, "..", "shots");
mkdirSync(shots, { recursive: true });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const landscape = { width: 844, height: 390, touch: true };
const portrait = { width: 390, height: 844, touch: true };

// The world clock's answer, as the service gives it; "/clock-hangs" never answers.
const kClock = '{"$id":"1","currentDateTime":"2026-12-22T19:53-05:00","utcOffset":"-05:00:00",' +
  '"isDayLightSavingsTime":false,"dayOfTheWeek":"Tuesday","ordinalDate":"2026-356","serviceResponse":null}';
const routes = {
  "/clock": (req, res) => res.writeHead(200, { "Content-Type": "application/json" }).end(kClock),
  "/clock-hangs": () => {},
  "/collect": (req, res) => {
    let body = "";
    req.on("data", (d) => (body += d));
    req.on("end", () => {
      uploads.push({ type: req.headers["content-type"], body });
      res.writeHead(204).end();
    });
  },
};
const uploads = [];

let site;
let browser;
before(async () => {
  site = await serveSite(undefined, routes);
  ({ browser } = await launch());
});
after(async () => {
  await browser?.close();
  await site?.close();
});

// A page in a browser profile of its own (its own saves), unless one is given.
async function freshPage(query = "", viewport = landscape, context = null) {
  const ctx = context || (await browser.createBrowserContext());
  const page = await ctx.newPage();
  const opened = await openPage(page, site.url + query, viewport);
  return { ctx, ...opened };
}

async function screenshot(page, name) {
  const png = await page.screenshot({ path: join(shots, name + ".png") });
  return pictureContent(decodePng(Buffer.from(png)));
}

// A screen with something on it: enough colours, and no one colour over most of it.
function assertShowsContent(content, what, { colours = 24, share = 0.7 } = {}) {
  assert.ok(content.colours >= colours, `${what}: only ${content.colours} colours`);
  assert.ok(content.largestShare < share, `${what}: one colour covers ${(content.largestShare * 100).toFixed(0)}%`);
}

async function tap(page, control) {
  await page.touchscreen.tap((control.left + control.right) / 2, (control.top + control.bottom) / 2);
}

async function findControl(page, pattern, timeoutMs = 10000) {
  const start = Date.now();
  for (;;) {
    const c = (await controls(page)).find((k) => pattern.test(k.path) && k.alpha > 0.5 && k.interactable);
    if (c) return c;
    if (Date.now() - start > timeoutMs) throw new Error(`no control ${pattern} on the screen`);
    await sleep(200);
  }
}

// Heading of the bus about the vertical, degrees, and the distance between two states.
const yaw = (s) => s.player.euler[1];
const turned = (a, b) => ((yaw(b) - yaw(a) + 540) % 360) - 180;
const moved = (a, b) => Math.hypot(b.player.position[0] - a.player.position[0], b.player.position[2] - a.player.position[2]);

test("the page shows the splash and then the garage", async () => {
  const { ctx, page, errors } = await freshPage();
  const splash = await waitFor(page, "the splash's first frames", (s) => s.scene === "Splash" && s.frame >= 2, 60000);
  assert.equal(splash.scene, "Splash");
  // The title and its line on a plain ground.
  assertShowsContent(await screenshot(page, "splash"), "splash", { colours: 8, share: 0.985 });
  await waitForScene(page, "Vehicle Selection", 30000);
  await sleep(1500); // the garage's panels slide in
  await screenshot(page, "garage-daily-prize");
  // The day's prize comes first; behind it, the garage.
  await tap(page, await findControl(page, /Reward Panel\/Box\/Close$/));
  await sleep(1000);
  assertShowsContent(await screenshot(page, "garage"), "garage");
  assert.deepEqual(errors, []);
  await ctx.close();
});

test("a level started from the page's address is played to the results, and a reload keeps the progress", async () => {
  const { ctx, page, errors } = await freshPage("?autopilot=1&level=1");
  await waitForScene(page, "Game Play", 60000);
  const start = Date.now();
  const results = await waitForScene(page, "Game Over", 300000);
  console.log(`# level 1 played by the autopilot in ${((Date.now() - start) / 1000).toFixed(0)} s`);
  // The results count the fare into the wallet.
  await waitFor(page, "the fare in the wallet", (s) => s.prefs.TotalEarning > 0, 30000);
  await screenshot(page, "results");
  await page.waitForFunction(() => Module.baylineSaved(), { timeout: 20000 });
  const before = (await gameState(page)).prefs;
  assert.equal(results.prefs.GameOver, "LevelComplete");
  assert.ok(before.UnlockedLevel >= 2, `level 2 unlocked: ${JSON.stringify(before)}`);
  assert.ok(before.TotalEarning > 0, `fare paid: ${JSON.stringify(before)}`);

  // A plain reload: the same saves, read back from the browser's storage.
  await page.goto(site.url, { waitUntil: "load" });
  const again = await waitForScene(page, "Vehicle Selection", 60000);
  assert.equal(again.prefs.TotalEarning, before.TotalEarning);
  assert.equal(again.prefs.UnlockedLevel, before.UnlockedLevel);

  // Offline after the first visit: the site comes from the service worker's copy.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.setOfflineMode(true);
  await page.goto(site.url, { waitUntil: "load" });
  const offline = await waitForScene(page, "Vehicle Selection", 60000);
  assert.equal(offline.prefs.UnlockedLevel, before.UnlockedLevel);
  await page.setOfflineMode(false);
  assert.deepEqual(errors, []);
  await ctx.close();
});

test("touching the pedals and the steering at once drives and turns the bus", async () => {
  // Level 2: the first level's tutorial holds the pedals back.
  const { ctx, page, errors } = await freshPage("?level=2");
  await waitForScene(page, "Game Play", 60000);
  await sleep(1500);
  const gas = await findControl(page, /HUD\/(.*\/)?Accelerator$/);
  const right = await findControl(page, /HUD\/(.*\/)?Right$/);
  const at = (c, id) => ({ x: (c.left + c.right) / 2, y: (c.top + c.bottom) / 2, id });
  const cdp = await page.createCDPSession();
  const sound = () => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
  // (Headless Chromium lets pages play sound untouched, so only the after is seen here.)
  const s0 = await gameState(page);
  // The accelerator alone until the bus has gone a few metres, then the right
  // steering button beside it, a second finger, until the bus has turned.
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [at(gas, 1)] });
  const pressed = await waitFor(page, "the bus to move", (s) => s.drive.accelerate && moved(s0, s) > 3, 20000);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [at(gas, 1), at(right, 2)] });
  await waitFor(page, "the bus to turn", (s) => Math.abs(turned(pressed, s)) > 5, 20000);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await sleep(300);
  const s1 = await gameState(page);
  assert.equal(await sound(), "running", "the sound plays once the player has touched the page");
  assert.equal(pressed.drive.accelerate, true, "the accelerator is held");
  assert.equal(s1.drive.accelerate, false, "and let go");
  assert.ok(moved(s0, s1) > 3, `the bus moved ${moved(s0, s1).toFixed(2)} m`);
  // Headings grow turning right, as the bus seen from above turns clockwise.
  assert.ok(turned(pressed, s1) > 5, `the bus turned ${turned(pressed, s1).toFixed(1)} degrees right`);

  // Another tab in front: the level pauses and the sound stops.
  const other = await ctx.newPage();
  await other.bringToFront();
  await sleep(1000);
  assert.equal(await page.evaluate(() => document.hidden), true);
  assert.equal(await sound(), "suspended", "quiet in the background");
  await page.bringToFront();
  // The pause menu holds the clock all but still.
  const paused = await waitFor(page, "the level to pause", (s) => s.timeScale < 0.01, 5000);
  assert.ok(paused.timeScale < 0.01);
  await page.waitForFunction(() => Module.SDL2.audioContext.state === "running", { timeout: 5000 });
  await other.close();
  assert.deepEqual(errors, []);
  await ctx.close();
});

test("with tilt steering chosen, the phone's orientation steers", async () => {
  const { ctx, page, errors } = await freshPage("", landscape);
  await waitForScene(page, "Vehicle Selection", 60000);
  await sleep(1500);
  // A new player's first visit opens the day's prize.
  await tap(page, await findControl(page, /Reward Panel\/Box\/Close$/));
  await sleep(800);
  await tap(page, await findControl(page, /Main Menu\/(.*\/)?Settings$/));
  await sleep(1000);
  const next = await findControl(page, /Settings Panel\/.*\/Steering Right$/);
  await tap(page, next); // the wheel
  await sleep(400);
  await tap(page, next); // tilt
  await sleep(400);
  await tap(page, await findControl(page, /Settings Panel\/.*\/Save$/));
  await waitFor(page, "tilt steering saved", (s) => s.prefs.Controls === 2, 5000);
  await page.waitForFunction(() => Module.baylineSaved(), { timeout: 20000 });

  await page.goto(site.url + "?level=2", { waitUntil: "load" });
  await waitForScene(page, "Game Play", 60000);
  await sleep(1000);
  // Held on its side (the screen turned a quarter), the tilt across the screen is
  // the tilt about the phone's short axis.
  assert.equal(await page.evaluate(() => screen.orientation.angle), 90);
  const tilt = (beta) =>
    page.evaluate((b) => window.dispatchEvent(new DeviceOrientationEvent("deviceorientation", { alpha: 0, beta: b, gamma: 80 })), beta);
  await tilt(20);
  const steered = await waitFor(page, "the tilt to reach the bus", (s) => s.drive.mode === 2 && s.drive.tilt > 0.5, 5000);
  assert.ok(Math.abs(steered.drive.tilt - 2 * Math.sin((20 * Math.PI) / 180)) < 0.05, `tilt ${steered.drive.tilt}`);
  const gas = await findControl(page, /HUD\/(.*\/)?Accelerator$/);
  const cdp = await page.createCDPSession();
  const centre = { x: (gas.left + gas.right) / 2, y: (gas.top + gas.bottom) / 2, id: 1 };
  const s0 = await gameState(page);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [centre] });
  // Tilted right, the bus turns right (headings grow); tilted left, left.
  const s1 = await waitFor(page, "a turn to the right", (s) => turned(s0, s) > 5, 20000);
  await tilt(-20);
  const other = await waitFor(page, "the other way", (s) => s.drive.tilt < -0.5, 5000);
  const s2 = await waitFor(page, "a turn to the left", (s) => turned(s1, s) < -5, 20000);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  assert.ok(Math.abs(other.drive.tilt + 2 * Math.sin((20 * Math.PI) / 180)) < 0.05, `tilt ${other.drive.tilt}`);
  assert.ok(turned(s1, s2) < -5);
  assert.deepEqual(errors, []);
  await ctx.close();
});

test("the world clock is asked through the browser's fetch, with its timeout", async () => {
  for (const [path, timeout, expect] of [["clock", 5, /World Clock Time: 2026\/12\/23 00:53/], ["clock-hangs", 1, /Error Loading World Clock/]]) {
    const { ctx, page, errors, log } = await freshPage();
    await waitForScene(page, "Vehicle Selection", 60000);
    // The player's own world-clock.json, beside the saves.
    const settings = JSON.stringify({ useWorldClockApi: true, worldClockUrl: site.url + path, timeoutSeconds: timeout });
    await page.evaluate((text) => Module.FS.writeFile("/save/world-clock.json", text), settings);
    await page.waitForFunction(() => Module.baylineSaved(), { timeout: 20000 });
    const asked = site.requests.filter((p) => p === "/" + path).length;
    const started = Date.now();
    await page.goto(site.url, { waitUntil: "load" });
    await waitForScene(page, "Vehicle Selection", 60000);
    for (let i = 0; i < 100 && !log.some((l) => expect.test(l)); ++i) await sleep(200);
    assert.ok(log.some((l) => expect.test(l)), `${path}: ${expect} in ${log.slice(-25).join("\n")}`);
    assert.ok(site.requests.filter((p) => p === "/" + path).length > asked, `${path} was asked`);
    if (path === "clock-hangs") assert.ok(Date.now() - started >= timeout * 1000, "it waited for its timeout");
    assert.deepEqual(errors, []);
    await ctx.close();
  }
});

test("the analytics outbox is uploaded through the browser's fetch", async () => {
  const { ctx, page, errors } = await freshPage();
  await waitForScene(page, "Vehicle Selection", 60000);
  const settings = JSON.stringify({ analyticsUploadUrl: site.url + "collect", analyticsUploadIntervalSeconds: 1 });
  await page.evaluate((text) => Module.FS.writeFile("/save/remote-settings.json", text), settings);
  await page.waitForFunction(() => Module.baylineSaved(), { timeout: 20000 });
  uploads.length = 0;
  await page.goto(site.url + "?level=2", { waitUntil: "load" });
  await waitForScene(page, "Game Play", 60000);
  for (let i = 0; i < 100 && uploads.length === 0; ++i) await sleep(200);
  assert.ok(uploads.length > 0, "a batch was sent");
  assert.match(uploads[0].type, /application\/json/);
  const sent = JSON.parse(uploads[0].body);
  assert.ok(JSON.stringify(sent).includes("seq"), `events with their numbers: ${uploads[0].body.slice(0, 200)}`);
  // The collector's acknowledgement is kept with the saves, so nothing is sent twice.
  await page.waitForFunction(() => Module.FS.readdir("/save").includes("analytics.jsonl.uploaded"), { timeout: 10000 });
  assert.deepEqual(errors, []);
  await ctx.close();
});
