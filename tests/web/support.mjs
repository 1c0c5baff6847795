// What the browser test and the browser benchmark share: the page served on a free loopback
// port, a local ranking server that allows the page's origin, the system's Chromium driven by
// Playwright, the game's console lines, and coarse picture comparison.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, delimiter } from 'node:path';
import { chromium } from 'playwright-core';
import { startServer } from '../../web/serve.mjs';

export const SOURCE = resolve(new URL('../..', import.meta.url).pathname);

// The browser: REEF_CHROMIUM, else chromium on PATH.
export function findChromium() {
  if (process.env.REEF_CHROMIUM) return process.env.REEF_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = join(dir, name);
      if (existsSync(p)) return p;
    }
  }
  return null;
}

export function scratch(prefix) {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

export async function serveSite(root) {
  let bytes = 0;
  const server = await startServer({ root, log: (line) => {
    const m = /^GET \S+ (\d+)$/.exec(line);
    if (m) bytes += Number(m[1]);
  } });
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    bytesSent: () => bytes,
    resetBytes: () => { bytes = 0; },
    close: () => new Promise((r) => server.close(r)),
  };
}

// reefdash-rankd on a free port with a store in a scratch folder, allowing `origin`.
export async function startRankd(binary, origin) {
  const s = scratch('reef-rankd-');
  const portFile = join(s.dir, 'port');
  const child = spawn(binary, ['--listen', '127.0.0.1:0', '--data-dir', s.dir, '--port-file', portFile,
    '--allow-origin', origin], { stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  const deadline = Date.now() + 20000;
  while (!existsSync(portFile)) {
    if (child.exitCode !== null || Date.now() > deadline) {
      child.kill();
      s.remove();
      throw new Error(`reefdash-rankd did not start: ${stderr}`);
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  const port = Number(readFileSync(portFile, 'utf8').split('\n')[0].trim());  // the first line: the ranking port
  const url = `http://127.0.0.1:${port}/reefDash/reefDash.php`;
  return {
    url,
    // Sample players, each signed with its own key as a real install would send them.
    seed: async (players) => {
      for (const [nick, seconds] of players) {
        const body = spawnSync(binary, ['sign', '--key-file', join(s.dir, `${nick}.key`), '--nick', nick,
          '--time', String(seconds)], { encoding: 'utf8' });
        if (body.status !== 0) throw new Error(`rankd sign failed: ${body.stderr}`);
        const r = await fetch(url, { method: 'POST', body: body.stdout, headers: { 'Content-Type': 'application/json' } });
        if (!r.ok) throw new Error(`seeding ${nick} failed: ${r.status} ${await r.text()}`);
      }
    },
    stop: async () => {
      child.kill('SIGTERM');
      await new Promise((r) => (child.exitCode !== null ? r() : child.once('exit', r)));
      s.remove();
    },
  };
}

export async function launchBrowser() {
  const executablePath = findChromium();
  if (!executablePath) throw new Error('no chromium on PATH (scripts/setup installs it)');
  const profile = scratch('reef-chromium-');
  const browser = await chromium.launch({
    executablePath,
    args: ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'],
    // A fresh profile each run: nothing of an earlier run's storage.
    env: { ...process.env, HOME: profile.dir },
  });
  return { browser, close: async () => { await browser.close(); profile.remove(); } };
}

// The console lines of a page, with a way to wait for one.
export class ConsoleLog {
  constructor(page) {
    this.lines = [];
    this.waiters = [];
    page.on('console', (m) => this.add(m.text()));
    page.on('pageerror', (e) => this.add(`page error: ${e.message}`));
  }
  add(text) {
    const entry = { text, at: Date.now() };
    this.lines.push(entry);
    for (const w of [...this.waiters]) if (w.test(entry)) w.done(entry);
  }
  find(pattern, from = 0) { return this.lines.slice(from).find((e) => pattern.test(e.text)); }
  // The first line from index `from` on that matches; rejects after `ms`.
  wait(pattern, ms, from = 0) {
    const seen = this.find(pattern, from);
    if (seen) return Promise.resolve(seen);
    return new Promise((resolveWait, reject) => {
      const w = { test: (e) => pattern.test(e.text) };
      const timer = setTimeout(() => {
        this.waiters.splice(this.waiters.indexOf(w), 1);
        reject(new Error(`no console line ${pattern} within ${ms} ms; last lines:\n` +
          this.lines.slice(-15).map((e) => e.text).join('\n')));
      }, ms);
      w.done = (e) => { clearTimeout(timer); this.waiters.splice(this.waiters.indexOf(w), 1); resolveWait(e); };
      this.waiters.push(w);
    });
  }
  get length() { return this.lines.length; }
}

// The desktop build's own pictures: the software renderer headless, at frame `frames`, on a
// fresh profile of its own (as the page's is) and with no ranking server.
export function desktopPicture(binary, frames, out) {
  const profile = scratch('reef-desktop-');
  const r = spawnSync(binary, ['--headless', '--frames', String(frames), '--screenshot', out,
    '--set', `prefs.path=${join(profile.dir, 'prefs.bin')}`,
    '--set', 'ranking.serverUrl=http://127.0.0.1:9/reefDash/reefDash.php'],
  { cwd: SOURCE, encoding: 'utf8', timeout: 180000,
    env: { ...process.env, XDG_DATA_HOME: profile.dir, SDL_VIDEODRIVER: 'dummy', SDL_RENDER_DRIVER: 'software',
      SDL_AUDIODRIVER: 'dummy' } });
  profile.remove();
  if (r.status !== 0 || !existsSync(out)) throw new Error(`the desktop picture failed: ${r.stderr}`);
  return readFileSync(out);
}

// How far apart two pictures are: the mean difference of their colours over a coarse grid of
// blocks (0 = same, 1 = opposite), so that rasteriser details and a swimming fish count little.
export async function pictureDistance(page, a, b) {
  return page.evaluate(async ([da, db]) => {
    const W = 64, H = 36;
    async function grid(url) {
      const img = new Image();
      img.src = url;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = W; c.height = H;
      const g = c.getContext('2d');
      g.imageSmoothingEnabled = true;
      g.imageSmoothingQuality = 'high';
      g.drawImage(img, 0, 0, W, H);
      return g.getImageData(0, 0, W, H).data;
    }
    const [ga, gb] = await Promise.all([grid(da), grid(db)]);
    let sum = 0;
    for (let i = 0; i < ga.length; i += 4)
      for (let k = 0; k < 3; ++k) sum += Math.abs(ga[i + k] - gb[i + k]);
    return sum / (W * H * 3 * 255);
  }, [`data:image/png;base64,${a.toString('base64')}`, `data:image/png;base64,${b.toString('base64')}`]);
}

// A touch drag on the page through the browser's own touch events.
export async function touchDrag(page, from, to, steps = 12, extra = null) {
  const cdp = await page.context().newCDPSession(page);
  const point = (x, y, id) => ({ x, y, id, radiusX: 4, radiusY: 4, force: 1 });
  const others = (i) => (extra ? [point(extra.x + i * extra.dx, extra.y + i * extra.dy, 2)] : []);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point(from.x, from.y, 1)] });
  if (extra) await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point(from.x, from.y, 1), ...others(0)] });
  for (let i = 1; i <= steps; ++i) {
    const x = from.x + ((to.x - from.x) * i) / steps, y = from.y + ((to.y - from.y) * i) / steps;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [point(x, y, 1), ...others(i)] });
    await page.waitForTimeout(16);  // a drag spread over frames, as a finger makes it
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

export async function tap(page, x, y) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
  await page.waitForTimeout(60);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

export const fishPosition = (page) =>
  page.evaluate(() => [1, 2].map((axis) => Module._reef_probe_fish(axis)));
export const profile = (page) =>
  page.evaluate(() => ({ best: Module._reef_probe_profile(0), points: Module._reef_probe_profile(1) }));
