// Replays in the page, in a real browser (Debian's chromium, headless, driven
// by playwright-core, as tests/web/page.test.js, whose helpers it uses):
//   - a live game in the page is recorded into the browser's storage; at its
//     end the page offers "Save replay", whose download is the file, and
//     tells the world-table client with a 'quintrel-replay' event; the native
//     program replays that file headless to the same result line, score file
//     and state dump as the page's own run;
//   - the keep rule in the page's storage: of 22 old replays (one of them
//     a table entry's) and the page's games, the newest 20 and the table's
//     stay, and stay after a reload;
//   - a native recording dropped on the page plays there to the native
//     replay's state, score file and result, whatever the player's own mouse
//     and keys do meanwhile, and ends on its last screen with "replay ended";
//   - a session that ends in a fatal error keeps its replay and offers it
//     beside the native message, and tells no world table;
//   - a replay of another version or data set is refused on the page with
//     the native program's line; ?replay= of another site is refused;
//   - ?replay=URL plays it on the replay clock: paused, the clock and the
//     machine stand; at 4x the clock runs four times the page's time and the
//     machine follows it; ESC stops it; a touch device gets the buttons.
//
//   NODE_PATH=<playwright-core's folder> node tests/web/replay.test.js
'use strict';
const { chromium } = require('playwright-core');
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const P = require('./page.test.js');

const top = path.resolve(__dirname, '../..');
const data = path.join(top, 'build', 'data');
const native = process.env.QUIN_NATIVE || path.join(top, 'build', 'quintrel');
const { until } = P;

let failures = 0;
function check(ok, what) {
  console.log(`web replay ${what}: ${ok ? 'ok' : 'FAILED'}`);
  if (!ok) failures++;
  return ok;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quinreplay.'));

// The native program: its exit code, stdout and stderr, and the files it left in dir.
function quin(args, dir) {
  fs.mkdirSync(dir, { recursive: true });
  const r = spawnSync(native, ['--headless', '--data', data, '--save', dir, ...args], { cwd: dir, encoding: 'utf8' });
  return { code: r.status, out: r.stdout, err: r.stderr };
}
// The native replay of file, with a dump at its last event (the key that
// ends the program): its result line, score file and dump.
function replaynative(file, name) {
  const dir = path.join(scratch, name);
  const ticks = fs.readFileSync(file, 'latin1').split('\n').filter((l) => /^\d+ /.test(l)).map((l) => Number(l.split(' ')[0]));
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'dumps.txt'), `${Math.max(0, ...ticks)} dump end.txt\n`);
  const r = quin(['--replay', file, '--script', 'dumps.txt'], dir);
  const read = (f) => (fs.existsSync(path.join(dir, f)) ? fs.readFileSync(path.join(dir, f)) : null);
  return { ...r, line: r.out.split('\n').filter((l) => /^score=/.test(l)).pop() || '',
           scores: read('quintrel.sco'), dump: read('end.txt') };
}
const same = (a, b) => !!a && !!b && Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;
// A dump without its two clocks: the page's is taken once the program has
// left (the game's TICK and the machine's tick run on through the fade-out
// and the last sound), the native one at the replay's last event; the
// game's state stands still in between.
const gamelines = (text) => String(text || '').split('\n').filter((l) => !/^(TICK|tick)=/.test(l)).join('\n');

// In the page: what the replay's clock says (webreplay.h: web_replay_state).
async function clock(page) {
  return page.evaluate(() => {
    const M = window.Module, p = M._web_replay_state() >> 3;
    const s = Array.from(M.HEAPF64.subarray(p, p + 6));
    return { real: s[0], clock: s[1], machine: s[2], speed: s[3], paused: s[4] === 1, ended: s[5] === 1 };
  });
}
const status = (page) => page.evaluate(() => window.quintrel && window.quintrel.status());
const ended = (page, ms = 20000) => until(async () => { const s = await status(page); return s && s.ended ? s : null; }, ms);

// A live game on the page: clicks until a game runs, the held button swept
// until the score rises, ESC, keys through the game-over screens to the name
// entry, a name, then ESC on the title ends the program.
async function livegame(page, refs) {
  const box = await page.locator('#screen').boundingBox();
  let clicked = 0;
  const playing = await until(async () => {
    if (Number((await P.dump(page)).turns) > 20) return true;
    if (Date.now() - clicked > 1500) {
      clicked = Date.now();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height * 0.8);
      await page.mouse.down();
      await sleep(120);
      await page.mouse.up();
    }
    return false;
  }, 40000, 200);
  if (!check(playing, 'clicks go on from the boot log to a game')) return false;
  await page.mouse.down();
  let x = 0.2;
  const scored = await until(async () => {
    x = x > 0.7 ? 0.2 : x + 0.1;
    await page.mouse.move(box.x + box.width * x, box.y + box.height * 0.85, { steps: 4 });
    const d = await P.dump(page);
    return Number(d.score) > 0 ? d : null;
  }, 30000, 300);
  await page.mouse.up();
  check(scored, `the live game scores (${scored ? scored.score : 0})`);
  await page.keyboard.press('Escape');
  let spaced = 0;
  const entry = await until(async () => {
    if ((await P.likeness(page, refs.entry, P.REGIONS.entry)) >= 0.98) return true;
    if (Date.now() - spaced > 4000) { spaced = Date.now(); await page.keyboard.press('Space'); }
    return false;
  }, 40000, 200);
  if (!check(entry, 'the game-over screens lead to the name entry')) return false;
  await sleep(300);
  await page.keyboard.type('rp');
  await page.keyboard.press('Enter');
  // the table waits for a key, then the title
  spaced = Date.now();
  const titled = await until(async () => {
    if ((await P.likeness(page, refs.title, P.REGIONS.title)) >= 0.98) return true;
    if (Date.now() - spaced > 4000) { spaced = Date.now(); await page.keyboard.press('Space'); }
    return false;
  }, 40000, 200);
  if (!check(titled, 'and on through the table to the title')) return false;
  await page.keyboard.press('Escape');
  return !!(await ended(page));
}

// A native recording to play: the golden game (it ends by q on the title).
function nativerecording() {
  const dir = path.join(scratch, 'native');
  fs.mkdirSync(dir, { recursive: true });
  const script = fs.readFileSync(path.join(top, 'tests/golden/game/script'), 'utf8').split('\n')
    .filter((l) => /^\d+ (key|mouse|down|up|text)/.test(l)).join('\n') + '\n';
  fs.writeFileSync(path.join(dir, 'game.txt'), script);
  const r = quin(['--seed', '11', '--nosound', '--script', 'game.txt', '--record', 'native.qrp'], dir);
  return { ...r, file: path.join(dir, 'native.qrp'), scores: fs.readFileSync(path.join(dir, 'quintrel.sco')) };
}

// Drops a file on the page, as a desktop's drag and drop does.
async function drop(page, name, bytes) {
  await page.evaluate(([n, b]) => {
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array(b)], n));
    document.getElementById('stage').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, [name, Array.from(bytes)]);
}

async function main() {
  const refs = P.references();
  const rec = nativerecording();
  check(rec.code === 0 && fs.existsSync(rec.file), `a native headless game is recorded (exit ${rec.code})`);
  const recbytes = fs.readFileSync(rec.file);
  const nat = replaynative(rec.file, 'nativeagain');
  check(nat.code === 0 && nat.line && nat.dump, `and replays natively (${nat.line})`);

  const site = path.join(top, 'build-web');
  const server = spawn('node', [path.join(top, 'scripts/webserve.js'), site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    server.stdout.on('data', (b) => {
      const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(b));
      if (m) resolve(m[0]);
    });
    server.on('exit', () => reject(new Error('the server did not start')));
  });
  const browser = await chromium.launch({ executablePath: P.chromiumbin, headless: true, args: P.flags });
  const errors = [];
  const watch = (page) => {
    page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
    page.on('pageerror', (e) => errors.push(e.message));
  };
  // what the program printed (stdout and stderr reach the console)
  const printed = (page) => {
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    return lines;
  };
  try {
    const context = await browser.newContext({ viewport: { width: 960, height: 760 }, acceptDownloads: true });
    const page = await context.newPage();
    watch(page);
    const said = printed(page);
    await context.addInitScript(() => {
      window.quinGot = [];
      window.addEventListener('quintrel-replay', (e) => window.quinGot.push(e.detail));
    });
    await page.goto(url);
    await P.start(page);

    // ---- a live game, recorded; its file replays natively
    const live = await livegame(page, refs);
    check(live, 'a live game on the page runs to its end');
    const got = await until(() => page.evaluate(() => window.quinGot.length ?
      { name: window.quinGot[0].name, bytes: Array.from(window.quinGot[0].bytes), result: window.quinGot[0].result,
        count: window.quinGot.length } : null), 20000);
    const bytes = got ? Buffer.from(got.bytes) : Buffer.alloc(0);
    const text = bytes.toString('latin1');
    const trailer = /(?:^|\n)# replay result=([^\n]*)/.exec(text);
    check(got && /^quintrel-\d{8}-\d{6}-\d+(-\w+)?\.qrp$/.test(got.name) && /^# replay version=/m.test(text) &&
          trailer && trailer[1] === got.result && /^score=\d+ level=\d+ shots=\d+ hits=\d+ name=/.test(got.result),
          `the page tells the world table of the stored replay once (${got ? got.name + ', ' + got.result + ', ' + bytes.length + ' bytes' : 'no event'})`);
    const stored = await page.evaluate((n) => {
      try { return Array.from(window.Module.FS.readFile('/save/replays/' + n)); } catch (e) { return null; }
    }, got ? got.name : '');
    check(same(stored, bytes), 'the replay is kept in the save folder in the browser\'s storage');
    const [download] = await Promise.all([page.waitForEvent('download', { timeout: 10000 * P.SLACK }),
                                          page.click('#savereplay')]);
    const dl = path.join(scratch, 'downloaded.qrp');
    await download.saveAs(dl);
    check(download.suggestedFilename() === (got && got.name) && same(fs.readFileSync(dl), bytes),
          `"Save replay" downloads the file under its kept name (${download.suggestedFilename()})`);
    const pagedump = await page.evaluate(() => window.quintrel.dump());
    const pagescores = await page.evaluate(() => Array.from(window.quintrel.readSave('quintrel.sco') || []));
    const back = replaynative(dl, 'frompage');
    check(back.code === 0 && back.line === got.result,
          `the native program replays it to the page's result (exit ${back.code}: "${back.line}") ${back.err.trim()}`);
    check(same(back.scores, pagescores), 'to the page\'s score file');
    if (!check(back.dump && gamelines(back.dump) === gamelines(pagedump), 'and to the page\'s state at the end')) {
      const keep = path.join(site, '.work');
      fs.writeFileSync(path.join(keep, 'replay-page-dump.txt'), pagedump);
      fs.writeFileSync(path.join(keep, 'replay-native-dump.txt'), back.dump || '(none)');
      const a = gamelines(pagedump).split('\n'), b = gamelines(back.dump).split('\n');
      console.log(`   (page: ${a.filter((l) => !b.includes(l)).join(' ')}; native: ${b.filter((l) => !a.includes(l)).join(' ')})`);
      console.log(`   (the dumps are in ${keep}/replay-{page,native}-dump.txt)`);
    }

    // ---- the keep rule in the browser's storage
    const table = Buffer.from(pagescores);
    const entry = (i) => {
      const r = table.subarray(i * 17, i * 17 + 17);
      let n = 0;
      while (n < 10 && r[n]) n++;
      const name = r.subarray(0, n).toString('latin1').replace(/\.+$/, '').replace(/[^A-Za-z0-9_-]/g, '_');
      return { name, score: r.readUInt32LE(11) };
    };
    const e = entry(9);
    const olds = [`quintrel-20200101-000000-${e.score}${e.name ? '-' + e.name : ''}.qrp`];
    for (let i = 1; i <= 21; i++) olds.push(`quintrel-20200101-0000${String(i).padStart(2, '0')}-7.qrp`);
    await page.evaluate((names) => {
      for (const n of names) window.Module.FS.writeFile('/save/replays/' + n, '# an old game\n');
    }, olds);
    await page.evaluate(() => window.quintrel.settled());
    const before = await page.evaluate(() => window.Module.FS.readdir('/save/replays').filter((n) => n[0] !== '.'));
    // another live game (the boot log, and ESC on the title) ends with the rule applied
    await page.click('#again');
    await until(async () => { const s = await status(page); return s && s.ready && s.runs === 2; }, 20000);
    await P.screenis(page, refs, 'boot', 20000);
    await page.keyboard.press('Space');
    await P.screenis(page, refs, 'title', 30000);
    await page.keyboard.press('Escape');
    await ended(page);
    const second = await until(() => page.evaluate(() => (window.quinGot.length >= 2 ? window.quinGot[1].name : null)), 20000);
    const stamp = (n) => n.slice(9, 24);
    const all = [...before, second].sort((a, b) => (stamp(a) !== stamp(b) ? (stamp(a) < stamp(b) ? 1 : -1) : (a < b ? 1 : -1)));
    const want = new Set(all.slice(0, 20));
    want.add(olds[0]);
    const list = () => page.evaluate(() => window.Module.FS.readdir('/save/replays').filter((n) => n[0] !== '.').sort());
    const after = await list();
    check(before.length === 23 && after.length === 21 && after.join() === [...want].sort().join(),
          `of ${before.length + 1} replays the newest 20 and the table's ${olds[0]} are kept (${after.length} left)`);
    await page.evaluate(() => window.quintrel.settled());
    await page.reload();
    await P.start(page);
    // (the new run's own recording, under its .part name while it runs, aside)
    const reloaded = (await list()).filter((n) => !/\.part$/.test(n));
    check(reloaded.join() === after.join(), `and so they are in the browser's storage after a reload (${reloaded.length})`);
    await P.screenis(page, refs, 'boot', 20000);
    // a replay dropped while a game runs waits for its end, and its own button
    await drop(page, 'native game.qrp', recbytes);
    const waits = await until(() => page.evaluate(() => document.getElementById('replaynote').textContent), 5000);
    await page.keyboard.press('Space');
    await P.screenis(page, refs, 'title', 30000);
    await page.keyboard.press('Escape');
    await ended(page);
    const afterreload = await until(() => page.evaluate(() => window.quinGot.length >= 1), 20000);
    check(afterreload, 'the run after the reload is recorded too');
    const offered = await until(() => page.evaluate(() => {
      const w = document.getElementById('watchreplay');
      return w.offsetWidth > 0 && document.getElementById('again').offsetWidth > 0 ? w.textContent : '';
    }), 5000);
    check(/once this game has ended/.test(waits || '') && offered === 'Watch the replay native_game.qrp' &&
          (await status(page)).runs === 1,
          `a replay dropped during a game waits for its end ("${waits}"), then has its own button ("${offered}")`);
    // and "Play again" beside it is a live game still
    await page.click('#again');
    await until(async () => { const s = await status(page); return s && s.ready && s.runs === 2; }, 20000);
    const againlive = await page.evaluate(() => !document.body.classList.contains('replaying') &&
      !window.Module.quinArguments && window.quinReplays.playing === null);
    await P.screenis(page, refs, 'boot', 20000);
    await page.keyboard.press('Space');
    await P.screenis(page, refs, 'title', 30000);
    await page.keyboard.press('Escape');
    const againended = await ended(page);
    check(againlive && againended && againended.exit === 0, '"Play again" beside it plays a live game');

    // ---- a native recording dropped on the page plays to the native state
    const runs = (await status(page)).runs;
    await drop(page, 'native game.qrp', recbytes);
    const playing = await until(async () => { const s = await status(page); return s && s.ready && s.runs === runs + 1; }, 20000);
    const mode = await page.evaluate(() => document.body.classList.contains('replaying'));
    check(playing && mode, 'a replay dropped on the page plays at once');
    // the player's own input meanwhile changes nothing
    const box = await page.locator('#screen').boundingBox();
    for (let i = 0; i < 6; i++) {
      await page.mouse.move(box.x + box.width * (0.1 + i * 0.15), box.y + box.height * 0.5);
      await page.mouse.down();
      await page.keyboard.press('q');
      await page.keyboard.press('Enter');
      await page.mouse.up();
    }
    for (let i = 0; i < 3; i++) await page.keyboard.press('+');
    const st = await ended(page, 60000);
    const last = await clock(page);
    const watched = await page.evaluate(() => ({
      dump: window.quintrel.dump(),
      scores: Array.from(window.Module.FS.readFile('/watch/quintrel.sco')),
      line: document.getElementById('replayline').textContent,
      shown: document.getElementById('screen').style.display !== 'none',
      text: document.getElementById('endtext').textContent }));
    check(st && st.exit === 0 && said.includes(nat.line),
          `it plays to the native replay's result (exit ${st ? st.exit : '-'}, "${nat.line}")`);
    check(same(watched.scores, nat.scores) && same(watched.scores, rec.scores), 'and its score file');
    if (!check(gamelines(watched.dump) === gamelines(nat.dump), 'and its state, whatever the mouse and keys did meanwhile')) {
      const a = gamelines(watched.dump).split('\n'), b = gamelines(nat.dump).split('\n');
      console.log(`   (page: ${a.filter((l) => !b.includes(l)).join(' ')}; native: ${b.filter((l) => !a.includes(l)).join(' ')})`);
    }
    check(last.ended && last.speed === 8 && watched.shown && watched.line === 'replay ended' &&
          /The replay has ended/.test(watched.text),
          `at 8x it ends on its last screen with "${watched.line}" and "${watched.text}"`);
    const picture = await page.evaluate(() => {
      const d = window.quintrel.picture().data;
      let lit = 0;
      for (let i = 0; i < d.length; i += 4) lit += d[i] + d[i + 1] + d[i + 2] > 0 ? 1 : 0;
      return lit;
    });
    check(picture > 1000, `the last screen stays on the canvas (${picture} lit pixels)`);
    await page.close();

    // ---- a session that ends in a fatal error keeps its replay, offered for a report
    const fatal = await P.damaged(context, url, async (pg) => {
      const offer = await until(() => pg.evaluate(() => document.getElementById('savereplay').offsetWidth > 0 &&
        document.getElementById('endtext').textContent), 10000);
      const [dlf] = await Promise.all([pg.waitForEvent('download', { timeout: 10000 * P.SLACK }), pg.click('#savereplay')]);
      const f = path.join(scratch, 'fatal.qrp');
      await dlf.saveAs(f);
      return { offer, text: fs.readFileSync(f, 'latin1'), told: await pg.evaluate(() => window.quinGot.length) };
    });
    const fl = fatal.looked || {};
    check(fatal.page === fatal.native && /attach it to a report/.test(fl.offer || '') &&
          /^# replay exit=1$/m.test(fl.text || '') && fl.told === 0,
          `a session that ends in a fatal error shows the native message ("${fatal.page}") and offers its replay ` +
          `("${fl.offer}"), which goes to no world table`);

    // ---- other versions and data sets are refused with the native line
    const cases = [
      ['another version', (t) => t.replace(/^# replay version=.*$/m, '# replay version=quintrel 0.9.1')],
      ['another data set', (t) => t.replace(/^# replay data=.*$/m, '# replay data=0123456789abcdef')],
    ];
    for (const [what, change] of cases) {
      const name = what.replace(/ /g, '-') + '.qrp';
      const file = path.join(scratch, name);
      fs.writeFileSync(file, change(recbytes.toString('latin1')), 'latin1');
      const r = quin(['--replay', file], path.join(scratch, 'refused'));
      const line = r.err.trim().split('\n').pop() || '';
      const p = await context.newPage();
      watch(p);
      await p.goto(url);
      await drop(p, name, fs.readFileSync(file));
      await P.start(p);
      const shown = await until(() => p.evaluate(() => {
        const m = document.getElementById('message');
        return m.style.display !== 'none' && window.quintrel.status().ended ? m.textContent : '';
      }), 20000) || '';
      const want = line.split(file).join('/replay/' + name).split(' in ' + data).join(' in /data');
      check(r.code === 2 && /was made by/.test(line) && shown === want,
            `a replay of ${what} is refused on the page as natively ("${shown}")`);
      await p.close();
    }

    // ---- ?replay=URL: the replay's clock, paused and at 4x; ESC stops it
    const p = await context.newPage();
    watch(p);
    const lines = printed(p);
    await p.route('**/fixtures/native.qrp', (r) => r.fulfill({ body: recbytes, contentType: 'application/octet-stream' }));
    await p.goto(url + '?replay=fixtures/native.qrp');
    const label = await until(() => p.evaluate(() => {
      const s = document.getElementById('start');
      return s && /Watch the replay native\.qrp/.test(s.textContent) ? s.textContent : '';
    }), 20000);
    check(label, `?replay= of this site offers the replay ("${label}")`);
    await P.start(p);
    const hinted = await p.evaluate(() => document.getElementById('replayhint').offsetWidth > 0 &&
      document.getElementById('controls').offsetWidth === 0 && document.getElementById('replayhint').textContent);
    check(/space pauses/.test(hinted || ''), `the hint line gives the replay's controls ("${hinted}")`);
    await until(async () => (await clock(p)).machine > 3000, 20000, 50);
    await p.keyboard.press('Space');
    const a = await until(async () => { const c = await clock(p); return c.paused ? c : null; }, 5000, 20);
    // (the machine may finish the slice it was in: it stands from the next look)
    const look = async (from, ms) => until(async () => { const c = await clock(p); return c.real >= from.real + ms ? c : null; }, ms * 4, 50);
    const b = a && await look(a, 500);
    const c = b && await look(b, 1500);
    check(a && b && c && a.clock === c.clock && b.machine === c.machine && c.machine <= c.clock + 16,
          `paused, the clock and the machine stand (clock ${a && a.clock.toFixed(1)} ms to ${c && c.clock.toFixed(1)} ms ` +
          `over ${c && (c.real - a.real).toFixed(0)} ms of the page's time; machine ${b && b.machine.toFixed(1)} to ` +
          `${c && c.machine.toFixed(1)})`);
    await p.keyboard.press('Space');
    await p.keyboard.press('+');
    await p.keyboard.press('+');
    const d = await until(async () => { const k = await clock(p); return k.speed === 4 && !k.paused ? k : null; }, 5000, 20);
    const e2 = d && await look(d, 1000);
    const ratio = e2 ? (e2.clock - d.clock) / (e2.real - d.real) : 0;
    await p.keyboard.press('Space');
    const caught = e2 && await until(async () => { const k = await clock(p); return k.machine >= e2.clock ? k : null; }, 10000, 50);
    check(d && e2 && Math.abs(ratio - 4) < 1e-3 && caught,
          `at 4x the clock runs ${ratio.toFixed(4)} times the page's time and the machine follows it ` +
          `(to ${caught ? (caught.machine / 5).toFixed(0) : '-'} ticks)`);
    check(lines.some((l) => /^replay paused at tick \d+$/.test(l)) && lines.some((l) => /^replay at 4x from tick \d+$/.test(l)),
          'the program says so, as the window does');
    await p.keyboard.press('Space');
    await p.keyboard.press('Escape');
    const stopped = await ended(p);
    check(stopped && stopped.exit === 0 && lines.some((l) => /^replay stopped at tick \d+$/.test(l)) &&
          !lines.some((l) => /^score=/.test(l)), 'ESC stops it, with no result claimed');
    await p.close();

    // another site's replay is refused
    const q = await context.newPage();
    watch(q);
    const other = url.replace('127.0.0.1', 'localhost') + 'x.qrp';
    await q.goto(url + '?replay=' + encodeURIComponent(other));
    const refused = await until(() => q.evaluate(() => document.getElementById('replaynote').textContent), 10000);
    check(/only from this page's own site/.test(refused || ''), `?replay= of another site is refused ("${refused}")`);
    await q.close();
    await context.close();

    // ---- a touch device: the replay's buttons
    const phone = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
    const t = await phone.newPage();
    watch(t);
    await t.route('**/fixtures/native.qrp', (r) => r.fulfill({ body: recbytes, contentType: 'application/octet-stream' }));
    await t.goto(url + '?replay=fixtures/native.qrp');
    await until(() => t.evaluate(() => /Watch/.test(document.getElementById('start').textContent)), 20000);
    await P.start(t, true);
    const shown = await t.evaluate(() => ['replaypause', 'replayslower', 'replayfaster', 'replaystop']
      .every((id) => document.getElementById(id).offsetWidth > 0) &&
      !document.querySelector('#touchbar button[data-key=Escape]').offsetWidth);
    await until(async () => (await clock(t)).machine > 1000, 20000, 50);
    await t.tap('#replayfaster');
    const fast = await until(async () => ((await clock(t)).speed === 2 ? true : null), 5000, 20);
    await t.tap('#replaypause');
    const held = await until(async () => ((await clock(t)).paused ? true : null), 5000, 20);
    await t.tap('#replaystop');
    const over = await ended(t);
    check(shown && fast && held && over && over.exit === 0,
          'on a touch device the replay has its buttons in place of the keys\', and they work');
    await phone.close();
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  check(errors.length === 0, `no console error${errors.length ? ': ' + errors.slice(0, 3).join(' | ') : ''}`);
  if (failures) process.exit(1);
}

main().catch((e) => {
  console.log(`web replay: FAILED (${e.message})`);
  process.exit(1);
});
