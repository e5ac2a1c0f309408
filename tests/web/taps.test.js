// Clicks and taps as short as they come, on the page in a real browser
// (Debian's chromium, headless, driven by playwright-core): a press and its
// release sent at once on the title screen start a game every time, with
// the mouse and with a finger. The game looks at the buttons only now and
// then (the title every 25 to 75 ms), so the page holds a release until the
// program has read the press.
//
// Every wait is for a moment of the game's own clock (the dump's tick), with
// a guard against a hang only.
//
//   NODE_PATH=<playwright-core's folder> node tests/web/taps.test.js
'use strict';
const { chromium } = require('playwright-core');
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
const TRIALS = 10;

let failures = 0;
function check(ok, what) {
  console.log(`web taps ${what}: ${ok ? 'ok' : 'FAILED'}`);
  if (!ok) failures++;
  return ok;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// A guard against a hang with room for a machine whose every core is busy.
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

// The title screen as the Node runner (the same program, headless) shows it.
function titleshot() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quintaps.'));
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

// One trial: a fresh page to the title, then press(page, box) there; whether
// a game began (turns played) two seconds of the game's time later.
async function trial(context, url, ref, press) {
  const page = await context.newPage();
  let begun = false;
  try {
    await page.goto(url);
    await page.waitForSelector('#start', { state: 'visible', timeout: 30000 * SLACK });
    if (press.touch) await page.tap('#start');
    else await page.click('#start');
    if (!await until(() => page.evaluate(() => window.quintrel && window.quintrel.status().ready), 20000)) return false;
    // the boot log waits for a key; the splashes lead to the title
    await after(page, 0, 300);
    await page.keyboard.press('Space');
    if (!await until(() => ontitle(page, ref), 30000)) return false;
    // the title has been polling the mouse for a while (its first poll does
    // not count a button already down)
    await after(page, await tick(page), 20);
    const box = await page.locator('#screen').boundingBox();
    await press(page, box);
    const t = await tick(page);
    await after(page, t, 400);
    begun = Number((await dump(page)).turns) > 0;
  } finally {
    await page.close();
  }
  return begun;
}

async function main() {
  const ref = titleshot();
  const server = spawn('node', [path.join(top, 'scripts/webserve.js'), site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    server.stdout.on('data', (b) => {
      const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(b));
      if (m) resolve(m[0]);
    });
    server.on('exit', () => reject(new Error('the server did not start')));
  });
  const browser = await chromium.launch({ executablePath: chromiumbin, headless: true, args: flags });
  try {
    // the mouse: a press and a release with nothing between
    const desk = await browser.newContext({ viewport: { width: 960, height: 760 } });
    const click = async (page, box) => {
      await page.mouse.move(box.x + box.width / 2, box.y + box.height * 0.8);
      await page.mouse.down();
      await page.mouse.up();
    };
    let games = 0;
    for (let k = 0; k < TRIALS; k++) games += await trial(desk, url, ref, click) ? 1 : 0;
    check(games === TRIALS, `a 0 ms click on the title starts a game (${games} of ${TRIALS})`);
    await desk.close();
    // a finger: touchstart and touchend with nothing between
    const phone = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
    const tap = async (page, box) => {
      const cdp = await page.context().newCDPSession(page);
      const at = { x: box.x + box.width / 2, y: box.y + box.height / 2, id: 0, radiusX: 4, radiusY: 4, force: 1 };
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [at] });
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    };
    tap.touch = true;
    games = 0;
    for (let k = 0; k < TRIALS; k++) games += await trial(phone, url, ref, tap) ? 1 : 0;
    check(games === TRIALS, `a 0 ms tap on the title starts a game (${games} of ${TRIALS})`);
    await phone.close();
  } finally {
    await browser.close();
    server.kill();
  }
  if (failures) process.exit(1);
}

main().catch((e) => {
  console.log(`web taps: FAILED (${e.message})`);
  process.exit(1);
});
