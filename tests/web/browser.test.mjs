// The browser build in a real browser: Debian's Chromium, headless, driven by Playwright. The
// page is served on a loopback port and its ranking server is a local reefdash-rankd that allows
// the page's origin. One page session is played through in order: the start-up screens, a run
// steered by a touch drag that ends in GameOver, the profile after a reload, the ranking; then
// the autopilot plays in a page of its own.
//
// Needs: REEF_WEB_ROOT (the page: build-web/bin), REEF_DESKTOP_BIN (a desktop reefdash, for the
// reference pictures) and REEF_RANKD (reefdash-rankd). scripts/test sets them.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import * as web from './support.mjs';

const ROOT = process.env.REEF_WEB_ROOT;
const DESKTOP = process.env.REEF_DESKTOP_BIN;
const RANKD = process.env.REEF_RANKD;
for (const [name, value] of Object.entries({ REEF_WEB_ROOT: ROOT, REEF_DESKTOP_BIN: DESKTOP, REEF_RANKD: RANKD }))
  if (!value) throw new Error(`${name} is not set (the ctest entry sets it)`);
// scripts/test always builds the page first (and sets REEF_WEB_REQUIRED); a plain ctest run on a
// checkout without a browser build says so and is counted as skipped (77).
if (!existsSync(join(ROOT, 'index.html')) || !web.findChromium()) {
  const why = !web.findChromium() ? 'no chromium on PATH' : `no browser build in ${ROOT} (scripts/web --build-only)`;
  if (process.env.REEF_WEB_REQUIRED) throw new Error(why);
  console.log(`browser test skipped: ${why}`);
  process.exit(77);
}

// 1280 × 720 CSS pixels at one device pixel each, touch on: the desktop's reference size.
const VIEW = { viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1, hasTouch: true };
const SAMPLE_PLAYERS = [['Coral', 94], ['Marlin', 61], ['Nemo', 33]];
const START = { x: 640, y: 510 }, RANKING = { x: 310, y: 520 };  // the menu's buttons

let site, rankd, browser, context, page, log, scratch;
let reloadedAt = 0;  // the console line where the reloaded page's lines begin

before(async () => {
  site = await web.serveSite(ROOT);
  rankd = await web.startRankd(RANKD, site.origin);
  await rankd.seed(SAMPLE_PLAYERS);
  browser = await web.launchBrowser();
  context = await browser.browser.newContext(VIEW);
  page = await context.newPage();
  log = new web.ConsoleLog(page);
  scratch = web.scratch('reef-web-test-');
  if (process.env.REEF_WEB_KEEP) console.log(`pictures in ${scratch.dir}`);
});

after(async () => {
  await browser?.close();
  await rankd?.stop();
  await site?.close();
  if (!process.env.REEF_WEB_KEEP) scratch?.remove();
});

const address = () => `${site.origin}/?set=${encodeURIComponent(`ranking.serverUrl=${rankd.url}`)}`;
const gameState = (state) => new RegExp(`SetGameState ${state}\\b`);

test('the page loads: its loading bar, then the game\'s logo, loading and menu, as on the desktop', async () => {
  const logo = web.desktopPicture(DESKTOP, 20, join(scratch.dir, 'desktop-logo.png'));
  const menu = web.desktopPicture(DESKTOP, 420, join(scratch.dir, 'desktop-menu.png'));
  const apart = await web.pictureDistance(page, logo, menu);

  const seen = [];  // [what, when]
  const note = (what) => { if (!seen.some(([w]) => w === what)) seen.push([what, Date.now()]); };
  await page.goto(address(), { waitUntil: 'commit' });
  const deadline = Date.now() + 60000;
  let logoDistance = 1, menuDistance = 1;
  while (Date.now() < deadline) {
    const barShown = await page.evaluate(() => getComputedStyle(document.getElementById('loading')).display !== 'none');
    if (barShown) { note('page bar'); await page.waitForTimeout(30); continue; }
    const shot = await page.screenshot();
    const toLogo = await web.pictureDistance(page, shot, logo);
    const toMenu = await web.pictureDistance(page, shot, menu);
    if (toLogo < apart / 3) { note('logo'); logoDistance = Math.min(logoDistance, toLogo); }
    if (log.find(gameState('Loading'))) note('loading');
    if (log.find(gameState('Prepare')) && toMenu < apart / 3) {
      note('menu');
      // The loading screen fades into the menu: the menu is compared once it stands alone.
      menuDistance = toMenu;
      for (const settle = Date.now() + 3000; Date.now() < settle && menuDistance > 0.03;) {
        const later = await page.screenshot();
        const d = await web.pictureDistance(page, later, menu);
        if (d < menuDistance) {
          menuDistance = d;
          writeFileSync(join(scratch.dir, 'page-menu.png'), later);
        }
      }
      break;
    }
  }
  const order = seen.map(([w]) => w);
  console.log(`pictures against the desktop's: logo ${logoDistance.toFixed(3)}, menu ${menuDistance.toFixed(3)} ` +
    `(logo and menu are ${apart.toFixed(3)} apart)`);
  assert.deepEqual(order, ['page bar', 'logo', 'loading', 'menu'],
    `seen in this order: ${order.join(', ')} (logo ${logoDistance.toFixed(3)}, menu ${menuDistance.toFixed(3)}, apart ${apart.toFixed(3)})`);
  // Within the tolerance of the coarse comparison (the fish swims, the light plays on the sand).
  assert.ok(logoDistance < 0.05, `the logo differs from the desktop's by ${logoDistance}`);
  assert.ok(menuDistance < 0.06, `the menu differs from the desktop's by ${menuDistance}`);
});

test('a touch drag steers the fish, a second finger does not, and the run ends in GameOver', async () => {
  // A run waits for the first drag ("Drag to swim"); the time runs from then on.
  const from = log.length;
  await web.tap(page, START.x, START.y);
  await log.wait(gameState('Playing'), 15000, from);
  // The run's HUD comes in first: drags count once touch input is on (within a few seconds).
  for (let i = 0; i < 50 && Number.isNaN((await web.fishPosition(page))[0]); ++i) await page.waitForTimeout(100);
  const [y0] = await web.fishPosition(page);
  let y1 = y0, z1 = 0;
  for (let i = 0; i < 12 && y1 - y0 <= 0.1; ++i) {
    await web.touchDrag(page, { x: 640, y: 420 }, { x: 640, y: 300 });  // up
    await page.waitForTimeout(150);
    [y1, z1] = await web.fishPosition(page);
  }
  // A second finger moving down while the first holds still steers nothing.
  await web.touchDrag(page, { x: 640, y: 300 }, { x: 640, y: 300 }, 10, { x: 900, y: 200, dx: 0, dy: 15 });
  await page.waitForTimeout(150);
  const [y2, z2] = await web.fishPosition(page);
  assert.ok(y1 - y0 > 0.1, `the fish went from y ${y0} to ${y1} on an upward drag`);
  assert.ok(Math.abs(y2 - y1) < 0.05 && Math.abs(z2 - z1) < 0.05,
    `the second finger moved the fish from (${y1}, ${z1}) to (${y2}, ${z2})`);
  await web.touchDrag(page, { x: 640, y: 300 }, { x: 640, y: 420 });  // back to the middle

  // Hands off: the course ends the run. A revive offer (runs over 20 s) is let go with Escape.
  const end = Date.now() + 150000;
  while (!log.find(gameState('GameOver'), from)) {
    assert.ok(Date.now() < end, 'the run did not end in GameOver');
    if (log.find(gameState('PreGameOver'), from)) await page.keyboard.press('Escape');
    await page.waitForTimeout(500);
  }
});

test('the profile survives a reload: best time and points as before', async () => {
  // Saved when the browser has written the profile folder to IndexedDB and nothing is pending.
  let before = await web.profile(page);
  let saved = -1;
  for (let i = 0; i < 100; ++i) {
    await page.waitForTimeout(200);
    const now = await page.evaluate(() => Module.reefSavedFolders || 0);
    const p = await web.profile(page);
    if (now === saved && p.best === before.best && p.points === before.points) break;
    saved = now;
    before = p;
  }
  assert.ok(saved > 0, 'the profile folder was never saved');
  assert.ok(before.best >= 0 && before.points >= 0);

  const from = log.length;
  reloadedAt = from;
  await page.reload({ waitUntil: 'commit' });
  const restored = await log.wait(/PlayerSystem: profile restored: best (\d+) s, points (\d+)/, 60000, from);
  const [, best, points] = /best (\d+) s, points (\d+)/.exec(restored.text);
  assert.deepEqual({ best: Number(best), points: Number(points) }, before);
  assert.ok(!log.find(/prefs: .*(corrupt|cannot|no usable key)/, from), 'the store was not read back whole');
});

test('the ranking fills from the local ranking server', async () => {
  await log.wait(gameState('Prepare'), 60000, reloadedAt);
  await page.waitForTimeout(1500);  // the menu answers once its panels are in
  const from = log.length;
  await web.tap(page, RANKING.x, RANKING.y);
  // The reply of the ranking request, as the client logs it: our own place among the rows.
  const reply = await log.wait(/^\[[^\]]*\] \[info\] \{.*"result"\s*:\s*1/, 20000, from).catch(async (e) => {
    await page.screenshot({ path: join(scratch.dir, 'ranking-failed.png') });
    throw e;
  });
  const body = JSON.parse(reply.text.slice(reply.text.indexOf('{')));
  assert.equal(body.result, 1, reply.text);
  for (const [nick] of SAMPLE_PLAYERS) assert.ok(reply.text.includes(nick), `${nick} is missing from ${reply.text}`);
  assert.ok(!log.find(/WWW TimeOut Error|could not be completed|CORS/i, from), 'the ranking request failed');
  await page.waitForTimeout(500);
  await page.screenshot({ path: join(scratch.dir, 'ranking.png') });
});

test('the canvas fills the window and follows a phone\'s rotation', async () => {
  const canvasSize = () => page.evaluate(() => {
    const c = document.getElementById('canvas');
    return [c.width, c.height, c.clientWidth, c.clientHeight];
  });
  assert.deepEqual(await canvasSize(), [1280, 720, 1280, 720]);
  for (const [w, h] of [[390, 844], [844, 390], [1280, 720]]) {  // portrait, landscape, back
    await page.setViewportSize({ width: w, height: h });
    let size = [];
    for (let i = 0; i < 40; ++i) {
      size = await canvasSize();
      if (size[0] === w && size[1] === h) break;
      await page.waitForTimeout(50);
    }
    assert.deepEqual(size, [w, h, w, h], `the canvas after turning to ${w}x${h}`);
  }
  const shot = await page.screenshot();
  assert.ok(shot.length > 10000, 'the page draws after the rotation');
});

test('the autopilot plays in the page and its summary reaches the console', async () => {
  const p = await context.newPage();
  const lines = new web.ConsoleLog(p);
  await p.goto(`${site.origin}/?autopilot=3&give-up=4&seed=7`, { waitUntil: 'commit' });
  const summary = await lines.wait(/Autopilot: 3 runs, median \d+ s, best \d+ s/, 240000);
  assert.match(summary.text, /longest frame [\d.]+ ms/);
  assert.ok(!lines.find(/page error|Aborted\(/), 'the page failed');
  await p.close();
});
