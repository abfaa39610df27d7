// Every control of the garage, the settings and the level's screen lies whole on
// a phone's screen, held upright (390x844) and on its side (844x390).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { serveSite, launch, openPage, controls, waitForScene, siteDir } from "./harness.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const phones = [{ width: 390, height: 844, touch: true }, { width: 844, height: 390, touch: true }];
const kMinSide = 12; // CSS pixels: a slider's bar is thin, nothing is thinner

let site;
let browser;
before(async () => {
  site = await serveSite();
  ({ browser } = await launch());
});
after(async () => {
  await browser?.close();
  await site?.close();
});

function offScreen(list, { width, height }) {
  return list
    .filter((c) => c.alpha > 0.05)
    .filter((c) => c.left < -1 || c.top < -1 || c.right > width + 1 || c.bottom > height + 1 ||
                   c.right - c.left < kMinSide || c.bottom - c.top < kMinSide)
    .map((c) => `${c.path} [${c.left.toFixed(0)}, ${c.top.toFixed(0)}, ${c.right.toFixed(0)}, ${c.bottom.toFixed(0)}]`);
}

for (const phone of phones) {
  const size = `${phone.width}x${phone.height}`;
  test(`every control of the garage shows at ${size}`, async () => {
    const ctx = await browser.createBrowserContext();
    const { page, errors } = await openPage(await ctx.newPage(), site.url, phone);
    await waitForScene(page, "Vehicle Selection", 60000);
    await sleep(2000);
    const garage = await controls(page);
    await page.screenshot({ path: join(siteDir, "..", "shots", `garage-${size}.png`) });
    assert.deepEqual(offScreen(garage, phone), [], "the garage with the day's prize");
    assert.ok(garage.length >= 8, `${garage.length} controls`);
    assert.deepEqual(errors, []);
    await ctx.close();
  });

  test(`every control of a level's screen shows at ${size}`, async () => {
    const ctx = await browser.createBrowserContext();
    const { page, errors } = await openPage(await ctx.newPage(), site.url + "?level=2", phone);
    await waitForScene(page, "Game Play", 60000);
    await sleep(1500);
    const hud = await controls(page);
    await page.screenshot({ path: join(siteDir, "..", "shots", `level-${size}.png`) });
    assert.deepEqual(offScreen(hud, phone), []);
    assert.ok(hud.some((c) => /Accelerator$/.test(c.path)) && hud.some((c) => /Brake$/.test(c.path)), "the pedals");
    assert.deepEqual(errors, []);
    await ctx.close();
  });
}
