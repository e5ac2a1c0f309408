// The page in a real browser: Debian's chromium, headless, driven by
// playwright-core, against the folder ./web serves. It boots to the boot log,
// a key gives the splashes and the title, a click starts a game, the mouse
// steers and the held button fires until the score rises, the sound runs,
// ESC ends the game, a name goes into the high-score table, and the table is
// still in the browser's storage after the tab is closed and a new one opened.
// The sound also runs through the script processor (where a page has no
// audio worklet), and a browser without WebAssembly or WebAudio gets the
// page's message. No console error on any of it.
//
// The screens are checked on the canvas's pixels against shots of the same
// screens from the Node runner (the same program, headless): the parts of
// them that do not move.
//
//   NODE_PATH=<playwright-core's folder> node tests/web/page.test.js
'use strict';
const { chromium } = require.main === module ? require('playwright-core') : {};
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { top, site, data, chromiumbin, flags, SLACK, sleep, until, checker } = require('./pagekit');

const check = checker('page');

// Reference shots from the Node runner: the boot log, the title, the name entry.
function references() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quinref.'));
  const run = (seed, ticks, script) => {
    fs.writeFileSync(path.join(dir, 's.txt'), script);
    try {
      execFileSync('node', [path.join(site, 'quintrel-headless.js'), '--headless', '--data', data, '--save', dir,
                            '--seed', String(seed), '--max-ticks', String(ticks), '--nosound', '--script', 's.txt'],
                   { cwd: dir, stdio: 'ignore' });
    } catch (e) { /* the tick limit ends it with code 3 */ }
  };
  // the title well after its fade-in, whatever the fades' length
  run(1, 2610, '300 shot boot.png\n350 key space\n2600 shot title.png\n');
  // the golden game up to its own shot of the name entry
  const lines = fs.readFileSync(path.join(top, 'tests/golden/game/script'), 'utf8').split('\n');
  const at = Number(lines.find((l) => / shot entry\.png$/.test(l)).split(' ')[0]);
  const game = lines.filter((l) => /^\d+/.test(l) && Number(l.split(' ')[0]) <= at).join('\n') + '\n';
  run(11, at + 10, game);
  const shot = (n) => fs.readFileSync(path.join(dir, n)).toString('base64');
  const refs = { boot: shot('boot.png'), title: shot('title.png'), entry: shot('entry.png') };
  fs.rmSync(dir, { recursive: true, force: true });
  return refs;
}

// The parts of each screen that stand still: [x0, y0, x1, y1] of 320 x 200.
const REGIONS = {
  boot: [0, 0, 320, 70],        // the banner and the first lines of the log
  title: [112, 80, 208, 148],   // the panel's text (the spiders pass behind it; its logo jitters)
  entry: [90, 35, 230, 66],     // the table's head
};

// Runs in the page: how many of the sampled points of region r on the canvas
// have the colour of the reference PNG (base64) there, as a fraction.
// With own set, the program's own 320 x 200 picture (before the scaling) is
// read instead of the canvas: for pages whose picture is scaled by a
// fraction (a phone).
async function likeness(page, ref, r, own = false) {
  return page.evaluate(async ([b64, box, own]) => {
    if (!window.quintrel || !window.quintrel.status().ready) return 0;
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = 320; c.height = 200;
    const cx = c.getContext('2d');
    cx.drawImage(img, 0, 0);
    const want = cx.getImageData(0, 0, 320, 200).data;
    const screen = document.getElementById('screen');
    if (!own && (screen.style.display === 'none' || !screen.width)) return 0;
    const have = own ? window.quintrel.picture().data
                     : screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
    const width = own ? 320 : screen.width;
    const [rx, ry, rw, rh] = own ? [0, 0, 320, 200] : window.quintrel.layout(screen.width, screen.height);
    let same = 0, all = 0;
    for (let y = box[1]; y < box[3]; y += 2)
      for (let x = box[0]; x < box[2]; x += 2) {
        const px = Math.floor(rx + (x + 0.5) * rw / 320), py = Math.floor(ry + (y + 0.5) * rh / 200);
        const a = (py * width + px) * 4, b = (y * 320 + x) * 4;
        all++;
        if (Math.abs(have[a] - want[b]) <= 2 && Math.abs(have[a + 1] - want[b + 1]) <= 2 &&
            Math.abs(have[a + 2] - want[b + 2]) <= 2) same++;
      }
    return same / all;
  }, [ref, r, own]);
}

// The published files' names, as the build wrote them into index.html.
function published() {
  const html = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
  return JSON.parse(/\/\*files\*\/(.*?)\/\*files\*\//.exec(html)[1]);
}

// Waits for the page to have loaded its files, starts the program with the
// start button (a tap where touch is set) and waits for it to run.
async function start(page, touch = false) {
  await page.waitForSelector('#start', { state: 'visible', timeout: 30000 });
  if (touch) await page.tap('#start');
  else await page.click('#start');
  return until(() => page.evaluate(() => window.quintrel && window.quintrel.status().ready), 20000);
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

// Waits for a screen; when it does not come, what the page showed is kept in
// build-web/.work/ for a look.
async function screenis(page, refs, name, ms, own = false) {
  let best = 0;
  const ok = await until(async () => {
    const l = await likeness(page, refs[name], REGIONS[name], own);
    best = Math.max(best, l);
    return l >= 0.98;
  }, ms, 50);
  if (!ok) {
    const shot = path.join(site, '.work', `page-${name}.png`);
    await page.screenshot({ path: shot });
    console.log(`   (the ${name} screen never came: at best ${(best * 100).toFixed(1)} % alike; see ${shot})`);
  }
  return ok;
}

// The page with fuzzle.gd cut down to two bytes in its data package (and
// the package's list), and the Node runner with the same file: the line each
// shows. look(page), when given, sees the page at its end before it is closed
// (and what it returns is given back as `looked`).
async function damaged(context, url, look) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quinbad.'));
  const bad = path.join(dir, 'data');
  fs.mkdirSync(bad);
  for (const f of fs.readdirSync(data)) fs.copyFileSync(path.join(data, f), path.join(bad, f));
  fs.writeFileSync(path.join(bad, 'fuzzle.gd'), 'XX');
  fs.writeFileSync(path.join(dir, 's.txt'), '300 key space\n');
  let out = '';
  try {
    execFileSync('node', [path.join(site, 'quintrel-headless.js'), '--headless', '--data', bad, '--save', dir,
                          '--seed', '1', '--max-ticks', '3000', '--nosound', '--script', 's.txt'], { cwd: dir });
  } catch (e) { out = String(e.stdout); }
  fs.rmSync(dir, { recursive: true, force: true });
  const native = out.split('\n').filter((l) => l.trim()).pop() || '';
  const files = published();
  const js = fs.readFileSync(path.join(site, files.js), 'utf8');
  const entry = /"filename":\s*"\/data\/fuzzle\.gd",\s*"start":\s*(\d+),\s*"end":\s*(\d+)/;
  const m = entry.exec(js);
  const page = await context.newPage();
  let shown = '', looked = null;
  if (m) {
    const first = Number(m[1]);
    const pack = Buffer.from(fs.readFileSync(path.join(site, files.data)));
    pack.write('XX', first, 'latin1');
    const cut = js.replace(entry, `"filename":"/data/fuzzle.gd","start":${first},"end":${first + 2}`);
    await page.route('**/' + files.data, (r) => r.fulfill({ body: pack, contentType: 'application/octet-stream' }));
    await page.route('**/' + files.js, (r) => r.fulfill({ body: cut, contentType: 'text/javascript' }));
    await page.goto(url);
    await start(page);
    await sleep(500);
    await page.keyboard.press('Space');
    shown = await until(() => page.evaluate(() => {
      const msg = document.getElementById('message');
      return window.quintrel.status().ended && msg.style.display !== 'none' ? msg.textContent : '';
    }), 10000) || '';
    if (look) looked = await look(page);
  }
  await page.close();
  return { native, page: shown, looked };
}

// The sound's queue sampled over ms: its median and most (ms), with the most
// the sink was ever fed at and its overflows. Sound must be queued (a median
// above 0: the sink is fed); the rest are figures (a loaded machine may stall
// the page or the audio thread for longer than the queue holds; the ring's
// own bounds are tests/test_sdlaudio.cpp's), shown, not required.
async function queue(page, ms) {
  const q = [];
  const end = Date.now() + ms;
  while (Date.now() < end) {
    q.push((await page.evaluate(() => window.quintrel.audio())).queuedMs);
    await sleep(50);
  }
  q.sort((a, b) => a - b);
  const a = await page.evaluate(() => window.quintrel.audio());
  const median = q.length ? q[q.length >> 1] : 0;
  return { ok: median > 0,
           text: `median ${median.toFixed(1)} ms, most ${q.length ? q[q.length - 1].toFixed(1) : 0} ms sampled; ` +
                 `fed at ${a.mostMs.toFixed(1)} ms at most, ${a.drops} overflows` };
}

// The sound through the script processor (the way where a page may have no
// audio worklet: ?audio=script chooses it): from the boot log a key starts
// the sound, which must run, not be silent, and keep being queued over a
// second and a half of the splashes.
async function scriptsound(context, url, watch) {
  const page = await context.newPage();
  watch(page);
  await page.goto(url + '?audio=script');
  await start(page);
  await sleep(300);
  await page.keyboard.press('Space');
  const a = await until(async () => {
    const v = await page.evaluate(() => window.quintrel.audio());
    return v.state === 'running' && v.peak > 0.01 ? v : null;
  }, 8000);
  const q = a ? await queue(page, 1500) : { ok: false, text: 'no sound' };
  await page.close();
  return { a, q };
}

// What index.html shows where the browser lacks what the page needs: the
// window's names removed before the page's scripts run. '' when the canvas
// stays (the page then boots).
async function lacking(context, url, names) {
  const page = await context.newPage();
  await page.addInitScript((n) => { for (const k of n) delete window[k]; }, names);
  await page.goto(url);
  await sleep(300);
  const shown = await page.evaluate(() => {
    const m = document.getElementById('message');
    return m.style.display === 'none' ? '' : m.textContent;
  });
  await page.close();
  return shown;
}

// Touch events only, through the DevTools protocol: points are [x, y] in the
// page's CSS pixels, one per finger (id = index).
async function touch(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(([x, y], id) => ({ x, y, id, radiusX: 4, radiusY: 4, force: 1 })) });
}

// A phone: 390 x 844, touch and no mouse. The start and every screen by
// taps, a finger dragged steers the ship, held it fires, a second finger is
// the right button, the ESC button ends the game, and the name is typed
// through the page's on-screen keyboard field, then kept after a reload.
async function phone(browser, url, refs, watch) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  watch(page);
  const cdp = await context.newCDPSession(page);
  await page.goto(url);
  const started = await start(page, true);
  const box = await page.locator('#screen').boundingBox();
  const cx = box.x + box.width / 2, cy = box.y + box.height / 2;
  const tap = async () => {
    await touch(cdp, 'touchStart', [[cx, cy]]);
    await sleep(120);
    await touch(cdp, 'touchEnd', []);
  };
  const bar = await page.evaluate(() => ({
    touch: document.body.classList.contains('touch'),
    esc: document.querySelector('#touchbar button[data-key=Escape]').offsetWidth > 0,
    controls: document.getElementById('controls').innerText }));
  check(started && bar.touch && bar.esc && /A finger steers/.test(bar.controls) && !/Mouse/.test(bar.controls),
        `a phone gets the touch buttons and the finger's controls line ("${bar.controls.trim()}")`);
  check(await screenis(page, refs, 'boot', 20000, true), 'a phone boots to the boot log');
  // taps go on through the boot log and the splashes, and start a game on the title
  let tapped = 0;
  const playing = await until(async () => {
    if (Number((await dump(page)).turns) > 20) return true;
    if (Date.now() - tapped > 1500) { tapped = Date.now(); await tap(); }
    return false;
  }, 40000, 200);
  check(playing, 'taps go on from the boot log to a game');
  // a second finger on the picture is the right button (the nuke's); lifted,
  // both buttons are let go (checked at once, while the first ship is surely on)
  const button = (want) => until(async () => ((await dump(page)).button === want ? true : null), 5000, 20);
  await touch(cdp, 'touchStart', [[cx, cy]]);
  const first = await button('1');
  await touch(cdp, 'touchStart', [[cx, cy], [cx, cy + 50]]);
  const both = await button('3');
  await touch(cdp, 'touchEnd', []);
  const none = await button('0');
  check(first && both && none, 'a finger is the left button, a second one the right button, and lifted they let go');
  // a finger put down and dragged one way, then the other, holding on
  const before = await dump(page);
  let fx = cx, dir = -1;
  await touch(cdp, 'touchStart', [[fx, cy]]);
  const steered = await until(async () => {
    for (let i = 0; i < 5; i++) {
      fx += dir * 8;
      await touch(cdp, 'touchMove', [[fx, cy]]);
    }
    const d = await dump(page);
    return d.sx !== before.sx ? d : null;
  }, 10000, 50);
  check(steered, `a finger's drag steers the ship (x ${before.sx} to ${steered ? steered.sx : before.sx})`);
  const held = await until(async () => {
    dir = fx < box.x + box.width * 0.2 ? 1 : fx > box.x + box.width * 0.8 ? -1 : dir;
    for (let i = 0; i < 3; i++) {
      fx += dir * 8;
      await touch(cdp, 'touchMove', [[fx, cy]]);
    }
    const d = await dump(page);
    return Number(d.shots) > Number(before.shots) && Number(d.score) > 0 ? d : null;
  }, 30000, 100);
  await touch(cdp, 'touchEnd', []);
  check(held, `a held finger fires and the score rises (shots ${held ? held.shots : before.shots}, ` +
              `score ${held ? held.score : 0})`);
  await page.tap('#touchbar button[data-key=Escape]');
  const over = await until(async () => (await dump(page)).gameover === '1', 5000);
  check(over, "the touch bar's ESC ends the game");
  // taps go through the game-over screens to the name entry, where the
  // page's keyboard field has the focus
  tapped = 0;
  const entry = await until(async () => {
    if ((await likeness(page, refs.entry, REGIONS.entry, true)) >= 0.98) return true;
    if (Date.now() - tapped > 4000) { tapped = Date.now(); await tap(); }
    return false;
  }, 40000, 200);
  const field = await until(() => page.evaluate(() => document.activeElement &&
    document.activeElement.id === 'typed' && document.getElementById('done').offsetWidth > 0), 5000);
  check(entry && field, 'the name entry comes with the on-screen keyboard\'s field focused and a Done button' +
                        (entry ? '' : ' (no name entry)') + (field ? '' : ' (no field)'));
  await sleep(300);
  await page.keyboard.type('fin');
  await page.keyboard.press('Backspace');
  await page.keyboard.type('nz');
  await page.tap('#done');
  const has = (bytes) => bytes && Buffer.from(bytes).toString('latin1').toLowerCase().includes('finz');
  const read = () => page.evaluate(() => {
    const b = window.quintrel.readSave('quintrel.sco');
    return b && Array.from(b);
  });
  const saved = await until(async () => has(await read()), 10000);
  check(saved, 'the name typed there (a Backspace in it) and Done go into the score file');
  await until(() => page.evaluate(() => window.quintrel.settled()), 5000);
  await page.reload();
  await start(page, true);
  check(has(await read()), 'and the table holds it after a reload');
  await context.close();
}

// The page's parts at phone and narrow sizes: every control on the screen
// whole and outside the picture, the hint line's Fullscreen button visible.
async function layouts(browser, url) {
  const cases = [
    ['a phone upright', { width: 390, height: 844 }, true],
    ['a phone on its side', { width: 844, height: 390 }, true],
    ['a narrow window', { width: 400, height: 700 }, false],
  ];
  for (const [name, viewport, hasTouch] of cases) {
    const context = await browser.newContext({ viewport, hasTouch, isMobile: hasTouch });
    const page = await context.newPage();
    await page.goto(url);
    await start(page, hasTouch);
    const bad = await page.evaluate(() => {
      const stage = document.getElementById('stage').getBoundingClientRect();
      const out = [];
      for (const el of document.querySelectorAll('#touchbar button, #touchbar label, #hint button')) {
        if (!el.offsetWidth) continue;
        const r = el.getBoundingClientRect();
        const name = el.textContent.trim() || el.id;
        if (r.left < 0 || r.top < 0 || r.right > innerWidth || r.bottom > innerHeight) out.push(name + ' off the page');
        if (r.left < stage.right && r.right > stage.left && r.top < stage.bottom && r.bottom > stage.top)
          out.push(name + ' over the picture');
        const at = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        if (!el.contains(at)) out.push(name + ' hidden');
      }
      if (!document.getElementById('fullscreen').offsetWidth) out.push('no Fullscreen button');
      const hint = document.getElementById('hint');
      if (hint.scrollWidth > hint.clientWidth + 1) out.push('the hint line cut short');
      if (stage.height < 100) out.push('no room for the picture');
      return out;
    });
    check(bad.length === 0, `on ${name} every control is whole and beside the picture${bad.length ? ': ' + bad.join(', ') : ''}`);
    await context.close();
  }
}

// The load on a slow network: the bar shows and moves, with bytes and a
// percentage, until the start button; a file that fails says so.
async function loading(browser, url) {
  const context = await browser.newContext({ viewport: { width: 960, height: 760 } });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions',
                 { offline: false, latency: 50, downloadThroughput: 400 * 1024, uploadThroughput: 400 * 1024 });
  await page.goto(url, { waitUntil: 'commit' });
  const seen = new Set();
  let shot = false, text = '';
  const done = await until(async () => {
    const v = await page.evaluate(() => ({
      text: document.getElementById('loadtext').textContent,
      width: document.getElementById('fill').style.width,
      shown: document.getElementById('loading').style.display !== 'none',
      begin: document.getElementById('begin').style.display !== 'none' }));
    const m = /^Loading [\d.]+ MB of [\d.]+ MB \((\d+) %\)$/.exec(v.text);
    if (v.shown && m && v.width === m[1] + '%') {
      seen.add(Number(m[1]));
      text = v.text;
      if (!shot && Number(m[1]) >= 30) { shot = true; await page.screenshot({ path: '/tmp/page-loading.png' }); }
    }
    return v.begin;
  }, 60000, 100);
  const moving = [...seen].filter((p) => p > 0 && p < 100);
  check(done && moving.length >= 3,
        `on a slow network the bar moves (${[...seen].sort((a, b) => a - b).join(', ')} %; "${text}") to the start button`);
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  // a file that cannot be had
  const files = published();
  for (const kind of ['data', 'wasm']) {
    const p = await context.newPage();
    await p.route('**/' + files[kind], (r) => r.fulfill({ status: 404, body: 'not found' }));
    await p.goto(url);
    const said = await until(() => p.evaluate(() => {
      const m = document.getElementById('message');
      return m.style.display !== 'none' ? m.textContent : '';
    }), 20000);
    check(said && said.includes(files[kind]) && /could not be loaded \(404/.test(said),
          `a ${kind} file that fails to load is said ("${said}")`);
    await p.close();
  }
  await context.close();
}

// The page's one-line notices: storage refused (none, or one that fails),
// a sound that stays stopped; each said once.
async function notices(browser, url, watch) {
  const cases = [
    ['no IndexedDB', () => { Object.defineProperty(window, 'indexedDB', { value: undefined }); },
      /^high scores will not be kept: no IndexedDB$/],
    ['IndexedDB refusing', () => {
      IDBFactory.prototype.open = function() { throw new Error('the database is refused'); };
    }, /^high scores will not be kept: .*refused/],
    ['a sound kept suspended', () => {
      Object.defineProperty(BaseAudioContext.prototype, 'state', { get() { return 'suspended'; } });
      AudioContext.prototype.resume = function() { return new Promise(() => {}); };
    }, /^no sound device/],
    ['nothing wrong', () => {}, /^$/],
  ];
  for (const [name, init, want] of cases) {
    const context = await browser.newContext({ viewport: { width: 960, height: 760 } });
    const page = await context.newPage();
    page.on('pageerror', (e) => console.log(`   page error: ${e.message}`));
    await page.addInitScript(init);
    await page.goto(url);
    await start(page);
    const notice = () => page.evaluate(() => {
      const n = document.getElementById('notice');
      return n.style.display === 'none' ? '' : n.textContent;
    });
    // a notice that should come is waited for; none is checked once the
    // storage is settled (before the program starts) and the sound runs
    let said = '';
    if (want.test('')) {
      await until(() => page.evaluate(() => window.quintrel.audio().state === 'running'), 15000);
      said = await notice();
    } else {
      said = await until(async () => { const t = await notice(); return want.test(t) ? t : null; }, 15000) ||
             await notice();
    }
    check(want.test(said), `with ${name} the page says "${said}"`);
    await context.close();
  }
}

// One game in a page at the boot log, played to the table: the title, a
// click for a game, the held button swept until the score rises, ESC, the
// game-over screens by keys, the name typed and Enter; true once the name is
// in the save folder and the folder is in the browser's storage.
async function gametotable(page, refs, name) {
  await page.keyboard.press('Space');
  if (!await screenis(page, refs, 'title', 30000)) return false;
  const box = await page.locator('#screen').boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height * 0.8);
  await page.mouse.down();
  await sleep(120);
  await page.mouse.up();
  if (!await until(async () => Number((await dump(page)).turns) > 20, 10000)) return false;
  await page.mouse.down();
  let x = 0.2;
  const scored = await until(async () => {
    x = x > 0.7 ? 0.2 : x + 0.1;
    await page.mouse.move(box.x + box.width * x, box.y + box.height * 0.85, { steps: 4 });
    return Number((await dump(page)).score) > 0;
  }, 30000, 300);
  await page.mouse.up();
  if (!scored) return false;
  await page.keyboard.press('Escape');
  if (!await until(async () => (await dump(page)).gameover === '1', 5000)) return false;
  let spaced = 0;
  const entry = await until(async () => {
    if ((await likeness(page, refs.entry, REGIONS.entry)) >= 0.98) return true;
    if (Date.now() - spaced > 4000) { spaced = Date.now(); await page.keyboard.press('Space'); }
    return false;
  }, 30000, 200);
  if (!entry) return false;
  await sleep(300);
  await page.keyboard.type(name);
  await page.keyboard.press('Enter');
  if (!await until(async () => (await tablenames(page)).includes(name), 5000)) return false;
  await until(() => page.evaluate(() => window.quintrel.settled().then(() => true)), 5000);
  return true;
}

// The names in the page's score file (ten records of 17 bytes, the name
// first, filled out with dots).
async function tablenames(page) {
  const b = await page.evaluate(() => {
    const f = window.quintrel.readSave('quintrel.sco');
    return f && Array.from(f);
  });
  const names = [];
  for (let i = 0; b && i + 17 <= b.length; i += 17)
    names.push(Buffer.from(b.slice(i, i + 11)).toString('latin1').replace(/\0.*$/s, '').replace(/\.+$/, '').trim().toLowerCase());
  return names;
}

// Two tabs of one browser, both opened (their save folders loaded) before
// either plays: the first enters a name, then the second, whose own copy of
// the folder is older than the first's entry; a third tab has both names.
async function twotabs(browser, url, refs, watch) {
  const context = await browser.newContext({ viewport: { width: 960, height: 760 } });
  const [a, b] = [await context.newPage(), await context.newPage()];
  for (const p of [a, b]) {
    watch(p);
    await p.goto(url);
    await start(p);
  }
  const first = await gametotable(a, refs, 'alpha');
  const stale = !(await tablenames(b)).includes('alpha');
  const second = await gametotable(b, refs, 'bravo');
  const c = await context.newPage();
  watch(c);
  await c.goto(url);
  await start(c);
  const names = await tablenames(c);
  check(first && second && stale && names.includes('alpha') && names.includes('bravo'),
        `two tabs each enter a name, the second from an older copy of the table${stale ? '' : ' (it was not older)'}: ` +
        `a third tab has both (${names.filter((n) => n).join(', ') || 'none'})`);
  await context.close();
}

// A gamepad through the Gamepad API (navigator.getGamepads made a test's pad
// in the standard layout): Start goes on from the boot log, A clicks a game
// on from the title, the left stick steers, A held fires, the pad pulled out
// while A is held lets the button go, and Back ends the game.
async function gamepad(browser, url, refs, watch) {
  const context = await browser.newContext({ viewport: { width: 960, height: 760 } });
  const page = await context.newPage();
  watch(page);
  await page.addInitScript(() => {
    const pad = { id: 'a test pad', index: 0, connected: false, mapping: 'standard', timestamp: 0,
                  buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
                  axes: [0, 0, 0, 0] };
    Object.defineProperty(navigator, 'getGamepads', { value: () => [pad.connected ? pad : null, null, null, null] });
    window.testpad = {
      button(i, v) { pad.buttons[i] = { pressed: v > 0.5, touched: v > 0, value: v }; },
      axis(i, v) { pad.axes[i] = v; },
      plug(on) {
        pad.connected = on;
        window.dispatchEvent(new Event(on ? 'gamepadconnected' : 'gamepaddisconnected'));
      },
    };
  });
  await page.goto(url);
  await start(page);
  const pad = (fn, ...a) => page.evaluate(([f, args]) => window.testpad[f](...args), [fn, a]);
  const booted = await screenis(page, refs, 'boot', 20000);
  await pad('plug', true);
  // a press held until the machine has seen it (a key goes in at once, the
  // buttons while they are down)
  const press = async (i, seen) => {
    await pad('button', i, 1);
    const ok = await until(seen, 10000, 50);
    await pad('button', i, 0);
    return ok;
  };
  const splash = booted && await press(9, async () => (await likeness(page, refs.boot, REGIONS.boot)) < 0.5);
  const titled = splash && await screenis(page, refs, 'title', 30000);
  const playing = titled && await press(0, async () => Number((await dump(page)).turns) > 20);
  check(booted && splash && titled && playing,
        `a pad's Start leaves the boot log${splash ? '' : ' (not)'} and its A starts a game${playing ? '' : ' (not)'}`);
  const before = await dump(page);
  let steered = null;
  if (playing) {
    await pad('axis', 0, -1);
    steered = await until(async () => { const d = await dump(page); return d.sx !== before.sx ? d : null; }, 10000, 50);
    await pad('axis', 0, 0);
  }
  check(steered, `the left stick steers the ship (x ${before.sx} to ${steered ? steered.sx : before.sx})`);
  let fired = null;
  if (playing) {
    await pad('button', 0, 1);
    fired = await until(async () => {
      const d = await dump(page);
      return Number(d.shots) > Number(before.shots) && d.button === '1' ? d : null;
    }, 10000, 50);
  }
  check(fired, `A held fires (shots ${before.shots} to ${fired ? fired.shots : before.shots})`);
  let letgo = false, ended = false;
  if (fired) {
    await pad('plug', false);
    letgo = await until(async () => (await dump(page)).button === '0', 10000, 50);
    await pad('button', 0, 0);
    await pad('plug', true);
    ended = await press(8, async () => (await dump(page)).gameover === '1');
  }
  check(letgo, 'the pad pulled out with A held lets the button go');
  check(ended, "the pad's Back ends the game");
  await context.close();
}

// index.html opened as a file: what to do instead.
async function fileurl(browser) {
  const page = await browser.newPage();
  await page.goto('file://' + path.join(site, 'index.html'));
  const said = await page.evaluate(() => {
    const m = document.getElementById('message');
    return m.style.display === 'none' ? '' : m.textContent;
  });
  check(/serve this folder/.test(said) && /\.\/web/.test(said) && /static web server/.test(said),
        `opened as a file the page says to serve it ("${said.split('\n')[0]}")`);
  await page.close();
}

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
  const browser = await chromium.launch({ executablePath: chromiumbin, headless: true, args: flags });
  const errors = [];
  try {
    const context = await browser.newContext({ viewport: { width: 960, height: 760 } });
    const watch = (page) => {
      page.on('console', (m) => {
        if (m.type() === 'error') errors.push(m.text());
        // warnings are shown; the one about this test's own canvas readbacks is not
        else if (m.type() === 'warning' && !/willReadFrequently/.test(m.text())) console.log(`   warning: ${m.text()}`);
      });
      page.on('pageerror', (e) => errors.push(e.message));
    };
    let page = await context.newPage();
    watch(page);
    const t0 = Date.now();
    await page.goto(url);
    await start(page);
    const booted = await screenis(page, refs, 'boot', 20000);
    const tboot = Date.now() - t0;
    check(booted, `boots to the boot log (${tboot} ms from the page's load)`);
    await page.keyboard.press('Space');
    const splash = await until(async () => (await likeness(page, refs.boot, REGIONS.boot)) < 0.5, 5000);
    check(splash, 'a key leaves the boot log for the splashes');
    const titled = await screenis(page, refs, 'title', 30000);
    check(titled, `the splashes give the title (${Date.now() - t0} ms from the page's load)`);

    // a click starts a game; the mouse steers, the held button fires
    const box = await page.locator('#screen').boundingBox();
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
      return Number(d.score) > 0 && Number(d.shots) > 0 ? d : null;
    }, 30000, 300);
    // the sweep above may score before the ship has gone anywhere: steer on
    // to each side in turn until the ship is seen away from where it started
    let side = 0;
    const moved = await until(async () => {
      side ^= 1;
      await page.mouse.move(box.x + box.width * (side ? 0.1 : 0.9), box.y + box.height * 0.85, { steps: 4 });
      await sleep(150);
      const d = await dump(page);
      return d.sx !== before.sx ? d : null;
    }, 10000, 100);
    await page.mouse.up();
    check(moved, `the mouse steers the ship (x ${before.sx} to ${moved ? moved.sx : before.sx})`);
    check(scored, `the held button fires and the score rises (score ${scored ? scored.score : 0})`);
    const audio = await until(async () => {
      const a = await page.evaluate(() => window.quintrel.audio());
      return a.state === 'running' && a.peak > 0.01 ? a : null;
    }, 5000);
    check(audio && audio.path === 'worklet',
          `the audio context runs and is not silent (${audio ? audio.path : 'no sound'}, peak ` +
          `${audio ? audio.peak.toFixed(3) : 0}, ${audio ? audio.queuedMs.toFixed(1) : 0} ms queued)`);
    const wq = await queue(page, 1000);
    check(wq.ok, `the worklet is fed (${wq.text})`);

    // a hidden tab stops the machine, and it goes on where it was when shown:
    // once it stands (the frame under way may still end), 1.5 s go by without
    // a tick; shown again it moves on, by fewer ticks than the hidden time and
    // the time since it was shown hold together (a machine that counted the
    // hidden time would be past that; a page that lagged behind when it was
    // hidden may still catch up its lag)
    const hide = (yes) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { value: h, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }, yes);
    const tick = async () => Number((await dump(page)).tick);
    await hide(true);
    const hidden = await until(async () => {
      const a = await tick();
      await sleep(300);
      return (await tick()) === a ? a : null;
    }, 30000);
    const tstood = Date.now();
    await sleep(1500);
    const still = await tick();
    await hide(false);
    const shown = await until(async () => {
      const t = await tick();
      return t !== still ? t : null;
    }, 30000, 50);
    const most = (Date.now() - tstood) / 1000 * 200;  // 200 ticks a second
    check(hidden !== null && still === hidden && shown !== null && shown - still <= most,
          `a hidden tab stops the machine and it goes on when shown (ticks ${hidden}, ${still}, ${shown})`);

    // the pointer given back (as the browser's ESC does) is explained in the hint line
    const locked = await page.evaluate(() => !!document.pointerLockElement);
    await page.evaluate(() => document.exitPointerLock && document.exitPointerLock());
    const note = await until(() => page.evaluate(() => {
      const t = document.getElementById('controls').textContent;
      return /ESC releases the mouse; press again to end the game/.test(t) ? t : '';
    }), 3000);
    check(locked && note, `a pointer let go of while playing is explained ("${note || ''}")`);

    // ESC ends the game; after the game-over screens a name goes into the table
    await page.keyboard.press('Escape');
    const over = await until(async () => (await dump(page)).gameover === '1', 5000);
    check(over, 'ESC ends the game');
    let spaced = 0;
    const entry = await until(async () => {
      if ((await likeness(page, refs.entry, REGIONS.entry)) >= 0.98) return true;
      if (Date.now() - spaced > 4000) {  // the statistics panel waits for a key
        spaced = Date.now();
        await page.keyboard.press('Space');
      }
      return false;
    }, 30000, 200);
    check(entry, 'the game-over screens lead to the name entry');
    await sleep(300);
    await page.keyboard.type('web');
    await page.keyboard.press('Enter');
    const has = (bytes) => bytes && Buffer.from(bytes).toString('latin1').toLowerCase().includes('web');
    const saved = await until(async () => has(await page.evaluate(() => {
      const b = window.quintrel.readSave('quintrel.sco');
      return b && Array.from(b);
    })), 5000);
    check(saved, 'the name is written into the score file');
    await sleep(1500);  // the browser's storage is written after the file

    // the tab closed and opened again: the table is still there
    await page.close();
    page = await context.newPage();
    watch(page);
    await page.goto(url);
    await start(page);
    await screenis(page, refs, 'boot', 20000);
    const kept = await page.evaluate(() => {
      const b = window.quintrel.readSave('quintrel.sco');
      return b && Array.from(b);
    });
    check(has(kept), 'after the tab is opened again the table holds the name');
    await page.keyboard.press('Space');
    check(await screenis(page, refs, 'title', 30000), 'and the game boots on to the title with it');

    // ESC on the title ends the program: the end panel, whose "Play again"
    // boots anew from the files in memory, with no new download
    await page.keyboard.press('Escape');
    const panel = await until(() => page.evaluate(() => window.quintrel.status().ended &&
      document.getElementById('ended').style.display !== 'none' &&
      document.getElementById('again').offsetWidth > 0), 10000);
    check(panel, 'ESC on the title shows the end panel with "Play again"');
    const fetched = [];
    page.on('request', (r) => { if (/\.(wasm|data|js)$/.test(new URL(r.url()).pathname)) fetched.push(r.url()); });
    await page.click('#again');
    const again = await screenis(page, refs, 'boot', 20000);
    const runs = (await page.evaluate(() => window.quintrel.status())).runs;
    check(again && runs === 2, `"Play again" boots the program again (run ${runs})`);
    check(fetched.length === 0, `without fetching its files again (${fetched.length ? fetched.join(', ') : 'none'})`);
    const kept2 = await page.evaluate(() => {
      const b = window.quintrel.readSave('quintrel.sco');
      return b && Array.from(b);
    });
    check(has(kept2), 'and the new run has the table');
    await page.keyboard.press('Space');
    check(await screenis(page, refs, 'title', 30000), 'and goes on to the title');
    await page.close();

    await twotabs(browser, url, refs, watch);
    await gamepad(browser, url, refs, watch);
    await phone(browser, url, refs, watch);
    await layouts(browser, url);
    await loading(browser, url);
    await notices(browser, url, watch);
    await fileurl(browser);

    // a damaged data file: the native runner's message, on the page
    const fatal = await damaged(context, url);
    check(fatal.page === fatal.native && fatal.native !== '',
          `a damaged data file shows the native message on the page ("${fatal.page}")`);

    // the sound without an audio worklet
    const t1 = Date.now();
    const sc = await scriptsound(context, url, watch);
    check(sc.a && sc.a.path === 'script',
          `through a script processor the audio context runs and is not silent (${sc.a ? sc.a.path : 'no sound'},` +
          ` peak ${sc.a ? sc.a.peak.toFixed(3) : 0})`);
    check(sc.q.ok, `and it is fed (${sc.q.text}; ${Date.now() - t1} ms for this part)`);

    // a browser without what the page needs: the message, or the script processor
    const t2 = Date.now();
    const cases = [
      [['WebAssembly'], /needs a browser with WebAssembly/],
      [['AudioContext', 'webkitAudioContext'], /needs a browser with WebAudio/],
      [['AudioWorkletNode'], /^$/],
    ];
    for (const [names, want] of cases) {
      const shown = await lacking(context, url, names);
      check(want.test(shown), `without ${names.join(' and ')} the page shows ${shown ? '"' + shown + '"' : 'the canvas'}`);
    }
    console.log(`   (${Date.now() - t2} ms for these pages)`);
  } finally {
    await browser.close();
    server.kill();
  }
  check(errors.length === 0, `no console error${errors.length ? ': ' + errors.slice(0, 3).join(' | ') : ''}`);
  if (check.failures) process.exit(1);
}

// The same checks of the screens for the other pages' and browsers' tests
// (firefox.test.js, replay.test.js).
module.exports = { until, SLACK, references, REGIONS, likeness, screenis, published, start, dump, damaged, flags,
                   chromiumbin, sleep };

if (require.main === module) {
  main().catch((e) => {
    console.log(`web page: FAILED (${e.message})`);
    process.exit(1);
  });
}
