// The page with a world table beside it, as ./web --with-scores serves it
// (scripts/webserve.js with quintrel-scores on a loopback port and a
// scratch database), in Debian's chromium: the page finds the server, and a
// finished game's replay (the 'quintrel-replay' event the page's recording
// sends, here carrying a real replay made by the native game from ABGAME of
// tests/fixture_scores.h) is sent by submit.js, played by the server, ranked
// with the score the server saw, and said in the page's status line; a
// replay with its input cut short is ranked with the score the server played
// (not the claim), one of another version is not ranked, bytes that are no
// replay and a server out of reach are not sent, each said so; and a page
// served without a server sends nothing and says nothing.
//
//   NODE_PATH=<playwright-core's folder> node tests/web/scores.test.js
'use strict';
const { chromium } = require('playwright-core');
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { top, site, data, chromiumbin, flags, sleep, until, checker } = require('./pagekit');

const native = path.join(top, 'build', 'quintrel');
const scoresbin = path.join(top, 'build', 'quintrel-scores');

const check = checker('scores');

// ABGAME as tests/fixture_scores.h has it (the game that enters the table as AB).
function abgame() {
  const h = fs.readFileSync(path.join(top, 'tests/fixture_scores.h'), 'utf8');
  const m = /ABGAME\s*=\s*((?:\s*"(?:[^"\\]|\\.)*")+)\s*;/.exec(h);
  if (!m) throw new Error('no ABGAME in tests/fixture_scores.h');
  return [...m[1].matchAll(/"((?:[^"\\]|\\.)*)"/g)].map((s) => s[1].replace(/\\n/g, '\n')).join('');
}

// A replay of ABGAME recorded by the native game: its name, bytes and result line.
function replay(dir) {
  fs.writeFileSync(path.join(dir, 's.txt'), abgame());
  execFileSync(native, ['--headless', '--data', data, '--save', dir, '--seed', '3', '--script', 's.txt',
                        '--record', 'ab.qrp', '--nosound', '!'], { cwd: dir, stdio: 'ignore' });
  const text = fs.readFileSync(path.join(dir, 'ab.qrp'), 'utf8');
  const m = /\n# replay result=(score=(\d+) [^\n]*)\n/.exec(text);
  return { name: 'quintrel-ab.qrp', text, result: m ? m[1] : '', score: m ? Number(m[2]) : -1 };
}

// The page's folder served by scripts/webserve.js, with a table server when
// scores is set: its address, and the process.
function serve(scores) {
  const args = [path.join(top, 'scripts/webserve.js'), site, '0'];
  if (scores) args.push('--with-scores', scoresbin);
  const p = spawn('node', args, { stdio: ['ignore', 'pipe', 'inherit'] });
  let out = '';
  return new Promise((resolve, reject) => {
    p.stdout.on('data', (b) => {
      out += b;
      const m = /^Serving .* on (http:\/\/127\.0\.0\.1:\d+\/)/m.exec(out);
      if (m) resolve({ url: m[1], p });
    });
    p.on('exit', () => reject(new Error('the server did not start: ' + out)));
  });
}
function stopped(p) {
  return new Promise((r) => {
    if (p.exitCode !== null) return r();
    p.on('exit', r);
    p.kill('SIGTERM');
  });
}

function getjson(url) {
  return new Promise((resolve, reject) => {
    http.get(url, (res) => {
      let b = '';
      res.on('data', (c) => { b += c; });
      res.on('end', () => { try { resolve(JSON.parse(b)); } catch (e) { resolve(null); } });
    }).on('error', reject);
  });
}

// The page loaded and its table server asked: whether it found one.
async function open(context, url, watch) {
  const page = await context.newPage();
  watch(page);
  await page.goto(url);
  await until(() => page.evaluate(() => !!window.quinScores), 10000);
  return { page, there: await page.evaluate(() => window.quinScores ? window.quinScores.ready : null) };
}

// A finished game announced as the page's recording announces it.
async function announce(page, game) {
  await page.evaluate((g) => {
    window.dispatchEvent(new CustomEvent('quintrel-replay', {
      detail: { name: g.name, bytes: new Uint8Array(g.bytes), result: g.result } }));
  }, { name: game.name, bytes: Array.from(Buffer.from(game.text, 'latin1')), result: game.result });
}
// The game announced; then the line the status line comes to say after "sending".
async function finished(page, game) {
  const before = await page.evaluate(() => window.quinScores.said.length);
  await announce(page, game);
  return (await until(() => page.evaluate((n) => {
    const said = window.quinScores.said.slice(n).filter((l) => !/^world table: sending /.test(l));
    return said.length ? document.getElementById('worldtable').textContent : '';
  }, before), 30000)) || '';
}

async function main() {
  for (const f of [native, scoresbin])
    if (!fs.existsSync(f)) throw new Error(`${f} is not built (scripts/deps.sh scores; cmake --build build)`);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quinwebscores-test.'));
  const game = replay(dir);
  check(game.score > 0, `the native game records ABGAME to a score (${game.result})`);
  const withscores = await serve(true);
  const plain = await serve(false);
  const browser = await chromium.launch({ executablePath: chromiumbin, headless: true, args: flags });
  const errors = [];
  try {
    const context = await browser.newContext({ viewport: { width: 960, height: 760 } });
    const watch = (page) => {
      page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
      page.on('pageerror', (e) => errors.push(e.message));
    };
    const sent = [];
    context.on('request', (r) => { if (/\/api\/replays/.test(r.url()) && r.method() === 'POST') sent.push(r.url()); });

    const { page, there } = await open(context, withscores.url, watch);
    check(there === true, 'the page served with a table server finds it');
    const hidden = await page.evaluate(() => document.getElementById('worldtable').style.display === 'none');
    check(hidden, 'and says nothing before a game');

    // the game: sent, played by the server, ranked with its own score
    const line = await finished(page, game);
    check(line === `world table: rank 1 of 1 (score ${game.score})`, `a finished game is ranked and said ("${line}")`);
    const outside = await page.evaluate(() => !document.getElementById('stage').contains(document.getElementById('worldtable')));
    check(outside, 'in the status line, outside the game\'s picture');
    const t = await getjson(withscores.url + 'api/table');
    const e = t && t.entries && t.entries[0];
    check(t && t.entries.length === 1 && e.score === game.score && e.name === 'AB' && e.claim_matches === true,
          `the table has it with the score the server played (${JSON.stringify(e && { score: e.score, name: e.name })})`);
    check(sent.length === 1 && /\/api\/replays\?claim=\d+$/.test(sent[0]) && sent[0].endsWith('=' + game.score),
          `sent once, with its claim (${sent.join(', ')})`);

    // the input cut short is another game: ranked with what the server played
    // (the native game's own replay of it), not with what the file claims
    const lines = game.text.split('\n');
    const firstevent = lines.findIndex((l) => /^\d+ /.test(l));
    const cut = { ...game, text: lines.filter((l, i) => i !== firstevent).join('\n') };
    fs.writeFileSync(path.join(dir, 'cut.qrp'), cut.text);
    let played = '';
    try {
      execFileSync(native, ['--headless', '--replay', 'cut.qrp'], { cwd: dir, stdio: ['ignore', 'pipe', 'ignore'] });
    } catch (x) { played = String(x.stdout); }  // (it does not end as recorded: exit code 1)
    const ps = /score=(\d+) /.exec(played);
    const cutline = await finished(page, cut);
    check(ps && Number(ps[1]) !== game.score && cutline === `world table: rank 2 of 2 (score ${ps[1]})`,
          `a replay cut short is ranked with the score the server played, not its claim ("${cutline}"; ` +
          `natively ${ps ? ps[1] : 'no result'})`);
    // one of another version: played by no server of this one, not ranked
    const old = { ...game, text: game.text.replace(/\n# replay version=quintrel [^\n]*\n/, '\n# replay version=quintrel 0.9\n') };
    const rejected = await finished(page, old);
    check(/^world table: not ranked: .*quintrel 0\.9/.test(rejected), `a replay of another version is not ranked ("${rejected}")`);
    // bytes that are no replay at all: refused at the door
    const junk = await finished(page, { name: 'junk.qrp', text: 'hello, table\n', result: 'score=99999 level=1' });
    check(/^world table: not sent: malformed/.test(junk), `bytes that are no replay are not sent ("${junk}")`);
    // the server out of reach
    await page.route('**/api/replays*', (r) => r.abort('connectionrefused'));
    const down = await finished(page, game);
    check(down === 'world table: not sent: the score server cannot be reached', `a server out of reach: "${down}"`);
    await page.unroute('**/api/replays*');
    const after = await getjson(withscores.url + 'api/table');
    check(after && after.entries.length === 2, `and the table has the two it ranked (${after && after.entries.length} entries)`);
    await page.close();

    // a page served with no table server: nothing sent, nothing said
    const before = sent.length;
    const p2 = await open(context, plain.url, watch);
    check(p2.there === false, 'the page served without a table server finds none');
    await announce(p2.page, game);
    // (the page decides once scores.json is read: by the time its answer has been heard, and a turn after)
    const said = await p2.page.evaluate(() => window.quinScores.ready.then(() => new Promise((r) => setTimeout(r, 0)))
      .then(() => window.quinScores.said.concat(document.getElementById('worldtable').style.display === 'none' ? [] : ['shown'])));
    check(said.length === 0 && sent.length === before, `and a finished game is neither sent nor said (${JSON.stringify(said)})`);
    await p2.page.close();
  } finally {
    await browser.close();
    await stopped(withscores.p);
    await stopped(plain.p);
    fs.rmSync(dir, { recursive: true, force: true });
  }
  // (the refused uploads are the browser's own lines, and all there is)
  const others = errors.filter((m) => !/^Failed to load resource: (the server responded with a status of 4\d\d|net::ERR_CONNECTION_REFUSED)/.test(m));
  check(others.length === 0, `no console error but the refused uploads'${others.length ? ': ' + others.slice(0, 3).join(' | ') : ''}`);
  if (check.failures) process.exit(1);
}

main().catch((e) => {
  console.log(`web scores: FAILED (${e.message})`);
  process.exit(1);
});
