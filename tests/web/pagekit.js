// What the page's tests share (the short ones, tests/web/taps.test.js and
// tests/web/credits.test.js, all of it; the others the first part): the served folder, the browser, waits on the
// game's own clock, the dump, and the title screen as the Node runner shows
// it. Every wait is for something that must come; its time is a guard
// against a hang only, with room for a machine whose every core is busy.
'use strict';
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const top = path.resolve(__dirname, '../..');
const site = path.join(top, 'build-web');
const data = path.join(top, 'build', 'data');
const chromiumbin = process.env.QUIN_CHROMIUM || '/usr/bin/chromium';
const flags = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
               '--no-first-run', '--disable-quic'];

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const SLACK = 8;
async function until(fn, ms, step = 50) {
  const end = Date.now() + ms * SLACK;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) return null;
    await sleep(step);
  }
}

// A checker that counts its failures: check(ok, what) prints "web NAME what: ok".
function checker(name) {
  const c = (ok, what) => {
    console.log(`web ${name} ${what}: ${ok ? 'ok' : 'FAILED'}`);
    if (!ok) c.failures++;
    return ok;
  };
  c.failures = 0;
  return c;
}

// The title screen as the Node runner (the same program, headless) shows it.
function titleshot() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quinkit.'));
  fs.writeFileSync(path.join(dir, 's.txt'), '300 key space\n2050 shot title.png\n');
  try {
    execFileSync('node', [path.join(site, 'quintrel-headless.js'), '--headless', '--data', data, '--save', dir,
                          '--seed', '1', '--max-ticks', '2100', '--nosound', '--script', 's.txt'],
                 { cwd: dir, stdio: 'ignore' });
  } catch (e) { /* the tick limit ends it with code 3 */ }
  const png = fs.readFileSync(path.join(dir, 'title.png')).toString('base64');
  fs.rmSync(dir, { recursive: true, force: true });
  return png;
}

// Whether the program's own picture shows the title's panel text (the part
// of the screen that stands still) as the reference has it.
async function ontitle(page, ref) {
  return page.evaluate(async (b64) => {
    if (!window.quintrel || !window.quintrel.status().ready) return false;
    const have = window.quintrel.picture();
    if (!have) return false;
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = 320; c.height = 200;
    const cx = c.getContext('2d');
    cx.drawImage(img, 0, 0);
    const want = cx.getImageData(0, 0, 320, 200).data;
    let same = 0, all = 0;
    for (let y = 80; y < 148; y += 2)
      for (let x = 112; x < 208; x += 2) {
        const a = (y * 320 + x) * 4;
        all++;
        if (Math.abs(have.data[a] - want[a]) <= 2 && Math.abs(have.data[a + 1] - want[a + 1]) <= 2 &&
            Math.abs(have.data[a + 2] - want[a + 2]) <= 2) same++;
      }
    return same / all >= 0.98;
  }, ref);
}

async function dump(page) {
  const text = await page.evaluate(() => window.quintrel.dump());
  const d = {};
  for (const line of text.split('\n')) {
    const i = line.indexOf('=');
    if (i > 0) d[line.slice(0, i)] = line.slice(i + 1);
  }
  return d;
}
const tick = async (page) => Number((await dump(page)).tick);
// Until the game's clock has gone n ticks past t.
const after = (page, t, n) => until(async () => (await tick(page)) >= t + n, 10000);

// A fresh page on the title screen, its mouse polled a while (the title's
// first poll does not count a button already down); null when it never came.
async function totitle(context, url, ref, touch = false) {
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForSelector('#start', { state: 'visible', timeout: 30000 * SLACK });
  if (touch) await page.tap('#start');
  else await page.click('#start');
  const ok = await until(() => page.evaluate(() => window.quintrel && window.quintrel.status().ready), 20000) &&
             await after(page, 0, 300);  // the boot log waits for a key; the splashes lead to the title
  if (ok) await page.keyboard.press('Space');
  if (!ok || !await until(() => ontitle(page, ref), 30000)) {
    await page.close();
    return null;
  }
  await after(page, await tick(page), 20);
  return page;
}

// The folder ./web serves, served; the browser; fn(browser, url); both ended.
async function served(fn) {
  const server = spawn('node', [path.join(top, 'scripts/webserve.js'), site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    server.stdout.on('data', (b) => {
      const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(b));
      if (m) resolve(m[0]);
    });
    server.on('exit', () => reject(new Error('the server did not start')));
  });
  const browser = await require('playwright-core').chromium.launch({ executablePath: chromiumbin, headless: true, args: flags });
  try {
    await fn(browser, url);
  } finally {
    await browser.close();
    server.kill();
  }
}

module.exports = { top, site, data, chromiumbin, flags, SLACK, sleep, until, checker, titleshot, ontitle, dump, tick, after, totitle, served };
