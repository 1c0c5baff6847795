// The browser build in headless Chromium, measured: the time from navigation to a menu that
// answers (a tap on START begins a run), the frame times of runs the autopilot plays at
// 1280 × 720 (the page's animation frames), and the bytes the page downloads (gzip, as served).
// Run by bench/web.sh; the figures are printed, nothing is asserted.
import * as web from '../tests/web/support.mjs';

const ROOT = process.env.REEF_WEB_ROOT || `${web.SOURCE}/build-web/bin`;
const VIEW = { viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1, hasTouch: true };
const LOADS = Number(process.env.LOADS || 3);

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

const site = await web.serveSite(ROOT);
const browser = await web.launchBrowser();
try {
  // 1. Navigation to an answering menu, on a fresh profile each time.
  const answers = [];
  let bytes = 0;
  for (let i = 0; i < LOADS; ++i) {
    const context = await browser.browser.newContext(VIEW);
    const page = await context.newPage();
    const log = new web.ConsoleLog(page);
    site.resetBytes();
    await page.goto(`${site.origin}/`, { waitUntil: 'commit' });
    await log.wait(/SetGameState Prepare/, 60000);
    let answeredAt = null;
    for (let tries = 0; tries < 200 && !answeredAt; ++tries) {
      const tappedAt = await page.evaluate(() => performance.now());
      await web.tap(page, 640, 510);
      await page.waitForTimeout(40);
      if (log.find(/SetGameState Playing/)) answeredAt = tappedAt;
    }
    answers.push(answeredAt);
    bytes = site.bytesSent();
    await context.close();
  }
  const sortedAnswers = [...answers].sort((a, b) => a - b);
  console.log(`web: navigation to an answering menu: median ${percentile(sortedAnswers, 50).toFixed(0)} ms ` +
    `(${answers.map((a) => a.toFixed(0)).join(', ')} ms; goal 3000 ms)`);
  console.log(`web: the page downloads ${(bytes / 1e6).toFixed(2)} MB compressed (goal 8 MB)`);

  // 2. Frames during runs: the autopilot plays; the page's animation frames are timed. Once with
  // the renderer the page picks, once with WebGL whatever backs it.
  for (const renderer of ['', 'opengles2']) {
  const context = await browser.browser.newContext(VIEW);
  const page = await context.newPage();
  await page.addInitScript(() => {
    window.__frames = [];
    window.__playing = false;
    let last = 0;
    const tick = (t) => {
      if (window.__playing && last) window.__frames.push(t - last);
      last = t;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  const log = new web.ConsoleLog(page);
  page.on('console', (m) => {
    const state = /SetGameState (\w+)/.exec(m.text());
    if (state) page.evaluate((s) => { window.__playing = s === 'Playing'; }, state[1]).catch(() => {});
  });
  await page.goto(`${site.origin}/?autopilot=3&give-up=20&seed=3${renderer ? `&renderer=${renderer}` : ''}`,
    { waitUntil: 'commit' });
  const summary = await log.wait(/Autopilot: 3 runs, median/, 300000);
  const frames = (await page.evaluate(() => window.__frames)).sort((a, b) => a - b);
  const mean = frames.reduce((s, f) => s + f, 0) / frames.length;
  console.log(`web: ${frames.length} frames in runs at 1280x720: ${(1000 / mean).toFixed(1)} fps, ` +
    `median ${percentile(frames, 50).toFixed(1)} ms, p99 ${percentile(frames, 99).toFixed(1)} ms, ` +
    `longest ${frames[frames.length - 1].toFixed(1)} ms (goal: 60 fps, p99 <= 20 ms)`);
  const used = log.find(/render: .* renderer/);
  console.log(`web: ${used ? used.text.replace(/^.*render: /, '') : 'renderer unknown'}; ${summary.text.replace(/^.*Autopilot: /, 'autopilot: ')}`);
  await context.close();
  }
} finally {
  await browser.close();
  await site.close();
}
