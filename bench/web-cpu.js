// The browser's CPU while the page plays: all of the browser's processes,
// headless, at 960 x 760, over SECS seconds each at a still screen (the boot
// log waiting for its key), at the title and in play (a click, then the
// mouse swept with the button held), with the audio queue after. A
// measurement, not a test: it prints figures. bench/run web runs it for
// Debian's chromium (playwright-core) and firefox-esr (puppeteer-core,
// WebDriver BiDi) beside the native window, against ./web's server:
//   NODE_PATH=<the driver's node_modules> node bench/web-cpu.js chromium|firefox URL [SECS]
'use strict';
const fs = require('fs');
const { execSync } = require('child_process');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const TICKS = 100;  // clock ticks a second in /proc/PID/stat
const [kind, url, secs] = [process.argv[2] || 'chromium', process.argv[3] || 'http://127.0.0.1:8095/',
                           Number(process.argv[4] || 10)];

// CPU seconds of the processes under this one (the browser and its helpers).
function cpu() {
  const rows = execSync('ps -e -o pid=,ppid=').toString().trim().split('\n').map((l) => l.trim().split(/\s+/).map(Number));
  const mine = new Set([process.pid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [p, pp] of rows) if (mine.has(pp) && !mine.has(p)) { mine.add(p); grew = true; }
  }
  mine.delete(process.pid);
  let t = 0;
  for (const p of mine) {
    try {
      const f = fs.readFileSync(`/proc/${p}/stat`, 'utf8').split(') ')[1].split(' ');
      t += Number(f[11]) + Number(f[12]);
    } catch (e) { /* gone meanwhile */ }
  }
  return t / TICKS;
}

async function measure(label) {
  const a = cpu(), t = Date.now();
  await sleep(secs * 1000);
  const v = 100 * (cpu() - a) / ((Date.now() - t) / 1000);
  console.log(`${(kind + ' page ' + label).padEnd(36)} cpu ${v.toFixed(1).padStart(5)} %`);
}

// The two drivers' few differences: launch, the space key's name, the canvas's box.
async function open() {
  if (kind === 'firefox') {
    const puppeteer = require('puppeteer-core');
    const browser = await puppeteer.launch({ browser: 'firefox', headless: true, protocol: 'webDriverBiDi',
      executablePath: process.env.QUIN_FIREFOX || '/usr/bin/firefox-esr',
      extraPrefsFirefox: { 'app.update.enabled': false, 'datareporting.policy.dataSubmissionEnabled': false } });
    const page = await browser.newPage();
    await page.setViewport({ width: 960, height: 760 });
    return { browser, page, space: ' ', box: async () => (await page.$('#screen')).boundingBox(),
             visible: (sel) => page.waitForSelector(sel, { visible: true, timeout: 60000 }) };
  }
  const { chromium } = require('playwright-core');
  const browser = await chromium.launch({
    executablePath: process.env.QUIN_CHROMIUM || '/usr/bin/chromium', headless: true,
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
           '--disable-quic'] });
  const page = await browser.newPage({ viewport: { width: 960, height: 760 } });
  return { browser, page, space: 'Space', box: () => page.locator('#screen').boundingBox(),
           visible: (sel) => page.waitForSelector(sel, { state: 'visible', timeout: 60000 }) };
}

(async () => {
  const { browser, page, space, box, visible } = await open();
  await page.goto(url);
  await visible('#start');  // the page's start, once its files are in
  await page.click('#start');
  for (let i = 0; i < 600 && !(await page.evaluate(() => window.quintrel && window.quintrel.status().ready)); i++)
    await sleep(100);
  await sleep(3000);  // the boot log's jingle
  await measure('still');
  await page.keyboard.press(space);  // the boot log's key; the splashes take some 9 s
  await sleep(12000);
  await measure('title');
  const b = await box();
  await page.mouse.move(b.x + b.width / 2, b.y + b.height * 0.8);
  await page.mouse.down();
  await sleep(120);
  await page.mouse.up();
  await sleep(2000);
  await page.mouse.down();
  let x = 0.2, stop = false;
  const sweep = (async () => {
    while (!stop) {
      x = x > 0.7 ? 0.2 : x + 0.1;
      await page.mouse.move(b.x + b.width * x, b.y + b.height * 0.85, { steps: 4 });
      await sleep(300);
    }
  })();
  await measure('play');
  stop = true;
  await sweep;
  await page.mouse.up();
  const a = await page.evaluate(() => window.quintrel.audio());
  console.log(`${(kind + ' page sound').padEnd(36)} ${a.state}, ${a.path}, ${a.queuedMs.toFixed(1)} ms queued, ` +
              `${a.drops} overflows`);
  await browser.close();
})().catch((e) => {
  console.log(`${kind} page: could not be measured (${e.message})`);
  process.exit(1);
});
