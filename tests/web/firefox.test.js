// The page in Firefox: Debian's firefox-esr, headless, driven through
// WebDriver BiDi by puppeteer-core, against the folder ./web serves. The
// boot log, a key to the title (both on the canvas's pixels against the Node
// runner's shots, as in page.test.js), a click for a game, the held button
// swept until the score rises, ESC to the game-over screens, a name into the
// table, the table still there after a reload; then ESC on the title gives
// the end panel, whose "Play again" boots a new run. No console error.
//
//   NODE_PATH=<puppeteer-core's folder>:<playwright-core's> node tests/web/firefox.test.js
'use strict';
const puppeteer = require('puppeteer-core');
const { spawn } = require('child_process');
const path = require('path');
const { references, REGIONS, likeness, screenis, dump } = require('./page.test.js');
const { top, site, until, sleep, checker } = require('./pagekit');

const firefoxbin = process.env.QUIN_FIREFOX || '/usr/bin/firefox-esr';

const check = checker('firefox');

async function start(page) {
  await page.waitForSelector('#start', { visible: true, timeout: 30000 * 8 });
  await page.click('#start');
  return until(() => page.evaluate(() => window.quintrel && window.quintrel.status().ready), 20000);
}

const scorefile = (page) => page.evaluate(() => {
  const b = window.quintrel.readSave('quintrel.sco');
  return b && Array.from(b);
});
const has = (bytes, name) => !!bytes && Buffer.from(bytes).toString('latin1').toLowerCase().includes(name);

async function main() {
  const refs = references();
  const server = spawn('node', [path.join(top, 'scripts/webserve.js'), site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    server.stdout.on('data', (b) => {
      const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(b));
      if (m) resolve(m[0]);
    });
    server.on('exit', () => reject(new Error('the server did not start')));
  });
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: firefoxbin, headless: true, protocol: 'webDriverBiDi',
    // no updates, no telemetry, no first-run pages: a browser that talks only to the page
    extraPrefsFirefox: { 'app.update.enabled': false, 'datareporting.policy.dataSubmissionEnabled': false,
                         'browser.shell.checkDefaultBrowser': false, 'media.autoplay.default': 0 },
  });
  const errors = [];
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 960, height: 760 });
    page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
    page.on('pageerror', (e) => errors.push(e.message));
    const t0 = Date.now();
    await page.goto(url);
    const started = await start(page);
    const booted = started && await screenis(page, refs, 'boot', 20000);
    check(booted, `boots to the boot log (${Date.now() - t0} ms from the page's load)`);
    await page.keyboard.press(' ');
    const titled = await screenis(page, refs, 'title', 30000);
    check(titled, 'a key gives the splashes and the title');

    // a click starts a game; the held button, swept across, fires until the score rises
    const box = await (await page.$('#screen')).boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height * 0.8);
    await page.mouse.down();
    await sleep(120);  // a click as a hand makes it: the game looks at the button every tick
    await page.mouse.up();
    const playing = await until(async () => Number((await dump(page)).turns) > 20, 10000);
    check(playing, 'a click starts a game');
    const before = await dump(page);
    await page.mouse.down();
    let x = 0.2;
    const scored = await until(async () => {
      x = x > 0.7 ? 0.2 : x + 0.1;
      await page.mouse.move(box.x + box.width * x, box.y + box.height * 0.85, { steps: 4 });
      const d = await dump(page);
      return Number(d.score) > 0 && d.sx !== before.sx ? d : null;
    }, 30000, 300);
    await page.mouse.up();
    check(scored, `the mouse steers and the held button scores (x ${before.sx} to ${scored ? scored.sx : '?'}, ` +
                  `score ${scored ? scored.score : 0})`);
    const audio = await page.evaluate(() => window.quintrel.audio());
    console.log(`   (sound: ${audio.state}, ${audio.path}, peak ${audio.peak.toFixed(3)})`);

    // ESC ends the game; after the game-over screens a name goes into the table
    // (under pointer capture the browser may take the first ESC to give the pointer back)
    const locked = await page.evaluate(() => !!document.pointerLockElement);
    await page.keyboard.press('Escape');
    if (locked && await until(async () => (await dump(page)).gameover === '1' ||
                                          !(await page.evaluate(() => !!document.pointerLockElement)), 5000) &&
        (await dump(page)).gameover !== '1')
      await page.keyboard.press('Escape');
    const over = await until(async () => (await dump(page)).gameover === '1', 5000);
    check(over, 'ESC ends the game');
    let spaced = 0;
    const entry = await until(async () => {
      if ((await likeness(page, refs.entry, REGIONS.entry)) >= 0.98) return true;
      if (Date.now() - spaced > 4000) { spaced = Date.now(); await page.keyboard.press(' '); }
      return false;
    }, 30000, 200);
    check(entry, 'the game-over screens lead to the name entry');
    await sleep(300);
    await page.keyboard.type('fox');
    await page.keyboard.press('Enter');
    const saved = await until(async () => has(await scorefile(page), 'fox'), 5000);
    check(saved, 'the name is written into the score file');
    await until(() => page.evaluate(() => window.quintrel.settled().then(() => true)), 5000);
    await page.reload();
    await start(page);
    check(has(await scorefile(page), 'fox'), 'after a reload the table holds the name');

    // ESC on the title ends the program: the end panel, whose "Play again" boots anew
    await screenis(page, refs, 'boot', 20000);
    await page.keyboard.press(' ');
    check(await screenis(page, refs, 'title', 30000), 'the reloaded page goes on to the title');
    await page.keyboard.press('Escape');
    const panel = await until(() => page.evaluate(() => window.quintrel.status().ended &&
      document.getElementById('ended').style.display !== 'none' &&
      document.getElementById('again').offsetWidth > 0), 10000);
    check(panel, 'ESC on the title shows the end panel with "Play again"');
    await page.click('#again');
    const again = await screenis(page, refs, 'boot', 20000);
    const runs = (await page.evaluate(() => window.quintrel.status())).runs;
    check(again && runs === 2, `"Play again" boots the program again (run ${runs})`);
  } finally {
    await browser.close();
    server.kill();
  }
  check(errors.length === 0, `no console error${errors.length ? ': ' + errors.slice(0, 3).join(' | ') : ''}`);
  if (check.failures) process.exit(1);
}

main().catch((e) => {
  console.log(`web firefox: FAILED (${e.message})`);
  process.exit(1);
});
