// The page's options panel in a real browser (Debian's chromium, headless,
// playwright-core), against the folder ./web serves: the gear beside
// Fullscreen opens it, the machine stands still while it is open and hears
// none of its keys, the scaling and the volume changed there reach the
// program at once (the picture's place on the canvas, the program's own
// settings), and both are kept in the browser: a reload runs with them.
//
//   NODE_PATH=<playwright-core's folder> node tests/web/options.test.js
'use strict';
const { chromium } = require('playwright-core');
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');
const { top, site, chromiumbin, flags, SLACK, sleep, until, checker } = require('./pagekit');

const shots = process.env.QUIN_SHOTS || '';  // a folder for the panel's picture, when set

const check = checker('options');

async function start(page) {
  await page.waitForSelector('#start', { state: 'visible', timeout: 30000 });
  await page.click('#start');
  return until(() => page.evaluate(() => window.quintrel && window.quintrel.status().ready &&
                                          window.quintrel.status().mode === 0x13), 20000);
}
const tick = (page) => page.evaluate(() => Number(/(?:^|\n)tick=(\d+)/.exec(window.quintrel.dump())[1]));
// The program's own settings, as web_settings gives them.
const settings = (page) => page.evaluate(() => {
  const o = {};
  for (const l of Module.UTF8ToString(Module._web_settings()).split('\n').filter(Boolean)) o[l.split(' ')[0]] = l.split(' ')[1];
  return o;
});
// The picture's place on the canvas, and whether the canvas shows it there:
// a column just inside its left edge lit, the one just outside black.
const picture = (page) => page.evaluate(() => {
  const c = document.getElementById('screen');
  const [x, y, w, h, kx, ky] = window.quintrel.layout(c.width, c.height);
  const px = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const lit = (cx) => {
    let n = 0;
    for (let cy = y; cy < y + h; cy++) {
      const i = (cy * c.width + cx) * 4;
      n += px[i] + px[i + 1] + px[i + 2] > 30 ? 1 : 0;
    }
    return n;
  };
  return { x, y, w, h, kx, ky, inside: lit(x + 1), outside: x > 0 ? lit(x - 1) : 0 };
});
// Stands still: the same tick twice, a while apart (the while a guard only).
async function still(page) {
  return until(async () => {
    const a = await tick(page);
    await sleep(300);
    return (await tick(page)) === a ? String(a) : null;
  }, 10000);
}

async function main() {
  const server = spawn('node', [path.join(top, 'scripts/webserve.js'), site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    server.stdout.on('data', (b) => {
      const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(b));
      if (m) resolve(m[0]);
    });
    server.on('exit', () => reject(new Error('the server did not start')));
  });
  const browser = await chromium.launch({ executablePath: chromiumbin, headless: true, args: flags });
  const errors = [];
  try {
    const context = await browser.newContext({ viewport: { width: 960, height: 760 } });
    const page = await context.newPage();
    page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(url);
    check(await start(page), 'the page runs the program');
    const before = await until(async () => {
      const p = await picture(page);
      return p.inside > 0 ? p : null;
    }, 20000);
    // the boot log stands still until a key
    const own = () => page.evaluate(() => Array.from(window.quintrel.picture().data).join(','));
    const log = await own();
    const s0 = await settings(page);
    check(before && s0.scaling === 'sharp' && s0.volume === '100',
          `it starts sharp at volume 100 (${s0.scaling}, ${s0.volume})`);

    // the gear: the panel, and the machine standing still
    await page.click('#gear');
    const open = await until(() => page.evaluate(() => window.quinOptions.isOpen() &&
      document.getElementById('options').offsetWidth > 0), 5000);
    check(open, 'the gear opens the panel');
    const t0 = await still(page);
    check(t0 !== null, `the machine stands still while it is open (tick ${t0})`);
    const labels = await page.evaluate(() => Array.from(document.querySelectorAll('#options label > span:first-child'))
      .map((s) => s.textContent));
    check(['Scaling', 'Volume', 'Pointer speed', 'Touch speed', 'Fire button', 'Nuke button'].every((l) => labels.includes(l)),
          `it lists the page's settings (${labels.join(', ')})`);

    // the scaling: the picture's place changes at once, drawn there
    await page.selectOption('#options select[name=scaling]', 'integer');
    const after = await until(async () => {
      const p = await picture(page);
      return p.w !== before.w && p.inside > 0 && p.outside === 0 ? p : null;
    }, 5000);
    check(after && after.w === 320 * after.kx && after.h === 200 * after.ky && after.outside === 0 &&
          (await settings(page)).scaling === 'integer',
          `integer scaling puts the picture at whole multiples at once (${before.w}x${before.h} then ` +
          `${after ? after.w + 'x' + after.h + ', x' + after.kx + ' by x' + after.ky : 'no change'})`);
    // the volume: the program's own setting, at once
    await page.$eval('#options input[name=volume]', (r) => { r.value = '30'; r.dispatchEvent(new Event('input')); });
    const s1 = await settings(page);
    check(s1.volume === '30', `the volume slider sets the program's volume at once (${s1.volume})`);
    // keys in the panel go nowhere else: a space would take the boot log on
    await page.focus('#options input[name=volume]');
    await page.keyboard.press('Space');
    check(String(await tick(page)) === t0, 'the machine did not move while the panel was open');
    if (shots) {
      fs.mkdirSync(shots, { recursive: true });
      await page.screenshot({ path: path.join(shots, 'page-options.png') });
    }
    await page.keyboard.press('Escape');
    const closed = await until(() => page.evaluate(() => !window.quinOptions.isOpen()), 5000);
    const moved = await until(async () => (await tick(page)) > Number(t0), 10000);
    check(closed && moved, 'ESC closes it and the machine goes on');
    // a second of the machine's time later the boot log is still there: the
    // space pressed in the panel never reached it (it would have gone on)
    await until(async () => (await tick(page)) > Number(t0) + 200, 10000);
    check((await own()) === log, 'the game heard none of the panel\'s keys');

    // kept in the browser: a reload runs with them
    await page.reload();
    check(await start(page), 'after a reload the page runs again');
    const s2 = await settings(page);
    const p2 = await until(async () => {
      const p = await picture(page);
      return p.inside > 0 ? p : null;
    }, 20000);
    check(s2.scaling === 'integer' && s2.volume === '30' && p2 && p2.w === after.w,
          `with the scaling and the volume kept (${s2.scaling}, ${s2.volume}, ${p2 ? p2.w : 0} wide)`);
    await page.click('#gear');
    const shown = await page.evaluate(() => [document.querySelector('#options select[name=scaling]').value,
                                             document.querySelector('#options input[name=volume]').value]);
    check(shown[0] === 'integer' && shown[1] === '30', `and the panel shows them (${shown.join(', ')})`);
    await page.close();
  } finally {
    await browser.close();
    server.kill();
  }
  check(errors.length === 0, `no console error${errors.length ? ': ' + errors.slice(0, 3).join(' | ') : ''}`);
  if (check.failures) process.exit(1);
}

main().catch((e) => {
  console.log(`web options: FAILED (${e.message})`);
  process.exit(1);
});
