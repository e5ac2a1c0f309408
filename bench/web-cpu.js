// The browser's CPU while the page plays: all of the browser's processes,
// headless, at 960 x 760, over SECS seconds each at a still screen (the boot
// log waiting for its key, QUIN_SETTLE seconds after the start, default
// 20), at the title and in play (a click, then the
// mouse swept with the button held), with the audio queue after. A
// measurement, not a test: it prints figures. bench/run web runs it for
// Debian's chromium (playwright-core) and firefox-esr (puppeteer-core,
// WebDriver BiDi) beside the native window, against ./web's server, with
// PulseAudio's null sink as their sound device (PULSE_RUNTIME_PATH):
//   NODE_PATH=<the driver's node_modules> node bench/web-cpu.js chromium|firefox URL [SECS]
'use strict';
const fs = require('fs');
const { execSync } = require('child_process');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const TICKS = 100;  // clock ticks a second in /proc/PID/stat
const [kind, url, secs] = [process.argv[2] || 'chromium', process.argv[3] || 'http://127.0.0.1:8095/',
                           Number(process.argv[4] || 10)];

// The processes under this one (the browser and its helpers).
function procs() {
  const rows = execSync('ps -e -o pid=,ppid=').toString().trim().split('\n').map((l) => l.trim().split(/\s+/).map(Number));
  const mine = new Set([process.pid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [p, pp] of rows) if (mine.has(pp) && !mine.has(p)) { mine.add(p); grew = true; }
  }
  mine.delete(process.pid);
  return [...mine];
}
// user + system ticks of /proc/.../stat
const ticks = (file) => {
  const f = fs.readFileSync(file, 'utf8').split(') ')[1].split(' ');
  return Number(f[11]) + Number(f[12]);
};
// CPU seconds of the browser's processes.
function cpu() {
  let t = 0;
  for (const p of procs()) {
    try { t += ticks(`/proc/${p}/stat`); } catch (e) { /* gone meanwhile */ }
  }
  return t / TICKS;
}
// With QUIN_THREADS=N, each window also gives its N busiest threads, named
// by their process's kind (chromium's --type and sub-type, firefox's process
// name) and their own name, summed over threads of one name.
const TOP = Number(process.env.QUIN_THREADS || 0);
function threads() {
  const by = new Map();
  for (const p of procs()) {
    try {
      // (chromium writes its arguments over one another, with spaces)
      const cmd = fs.readFileSync(`/proc/${p}/cmdline`, 'utf8');
      const m = /--utility-sub-type=(\S+)/.exec(cmd) || /--type=(\S+)/.exec(cmd);
      const type = m ? m[1].replace(/\.mojom\./, ' ') : fs.readFileSync(`/proc/${p}/comm`, 'utf8').trim();
      for (const t of fs.readdirSync(`/proc/${p}/task`)) {
        const name = type + ' / ' + fs.readFileSync(`/proc/${p}/task/${t}/comm`, 'utf8').trim();
        by.set(name, (by.get(name) || 0) + ticks(`/proc/${p}/task/${t}/stat`));
      }
    } catch (e) { /* gone meanwhile */ }
  }
  return by;
}

async function measure(label) {
  const a = cpu(), t = Date.now(), ta = TOP ? threads() : null;
  await sleep(secs * 1000);
  const s = (Date.now() - t) / 1000, v = 100 * (cpu() - a) / s;
  console.log(`${(kind + ' page ' + label).padEnd(36)} cpu ${v.toFixed(1).padStart(5)} %`);
  if (!TOP) return;
  const tb = threads(), rows = [];
  for (const [name, n] of tb) rows.push([name, 100 * (n - (ta.get(name) || 0)) / TICKS / s]);
  rows.sort((x, y) => y[1] - x[1]);
  for (const [name, c] of rows.slice(0, TOP)) console.log(`    ${name.padEnd(52)} ${c.toFixed(1).padStart(5)} %`);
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
  // (without playwright's --mute-audio: a muted page's sound goes to no device, which a player's does)
  const browser = await chromium.launch({
    executablePath: process.env.QUIN_CHROMIUM || '/usr/bin/chromium', headless: true, ignoreDefaultArgs: ['--mute-audio'],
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
  // The boot log waits for its key: past its jingle, and past the browser's
  // compiling of the program's hot parts in the background (some 15 s from
  // the start, 4 to 7 points of the first seconds), which the window has not.
  await sleep(1000 * Number(process.env.QUIN_SETTLE || 20));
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
  // where the sound went: the streams the PulseAudio server (bench/run's null sink) plays, if there is one
  let sink = '';
  if (process.env.PULSE_RUNTIME_PATH) {
    try {
      const n = execSync('pactl list short sink-inputs').toString().trim().split('\n').filter((l) => l).length;
      sink = `, ${n} stream${n === 1 ? '' : 's'} into the null sink`;
    } catch (e) { sink = ', no PulseAudio server'; }
  }
  stop = true;
  await sweep;
  await page.mouse.up();
  const a = await page.evaluate(() => window.quintrel.audio());
  console.log(`${(kind + ' page sound').padEnd(36)} ${a.state}, ${a.path}, ${a.queuedMs.toFixed(1)} ms queued, ` +
              `${a.drops} overflows${sink}`);
  await browser.close();
})().catch((e) => {
  console.log(`${kind} page: could not be measured (${e.message})`);
  process.exit(1);
});
