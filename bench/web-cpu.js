// The browser's CPU while the page plays: headless chromium (all of its
// processes), 10 s at the title and 10 s in play, and the audio queue. A
// measurement, not a test: it prints figures.
//   ./web --port 8095 &   then
//   NODE_PATH=build-web/.work/playwright/node_modules node bench/web-cpu.js http://127.0.0.1:8095/
'use strict';
const { chromium } = require('playwright-core');
const fs = require('fs');
const { execSync } = require('child_process');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const TICKS = 100;  // clock ticks a second in /proc/PID/stat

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

async function measure(label, ms) {
  const a = cpu(), t = Date.now();
  await sleep(ms);
  console.log(`${label}: ${(100 * (cpu() - a) / ((Date.now() - t) / 1000)).toFixed(1)} % of one core`);
}

(async () => {
  const browser = await chromium.launch({
    executablePath: process.env.QUIN_CHROMIUM || '/usr/bin/chromium', headless: true,
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
           '--disable-quic'] });
  const page = await browser.newPage({ viewport: { width: 960, height: 760 } });
  await page.goto(process.argv[2] || 'http://127.0.0.1:8095/');
  await page.click('#start', { timeout: 60000 });  // the page's start, once its files are in
  await page.waitForFunction(() => window.quintrel && window.quintrel.status().ready);
  await sleep(500);
  await page.keyboard.press('Space');  // the boot log's key; the splashes take some 9 s
  await sleep(12000);
  await measure('chromium at the title', 10000);
  const box = await page.locator('#screen').boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height * 0.8);
  await page.mouse.down();
  await sleep(120);
  await page.mouse.up();
  await sleep(3000);
  await measure('chromium in play', 10000);
  const a = await page.evaluate(() => window.quintrel.audio());
  console.log(`audio: ${a.state}, ${a.queuedMs.toFixed(1)} ms queued, ${a.drops} overflows`);
  await browser.close();
})();
