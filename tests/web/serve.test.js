// The published folder and its server: the page's files are named by their
// content's hash and index.html names them; scripts/webserve.js gives the
// validators, answers 304 to a current copy, caches hashed names for good
// and has index.html checked at every use, and serves no dot-file.
//   node tests/web/serve.test.js [BUILT-FOLDER]   (build-web/ by default)
'use strict';
const { spawn } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const top = path.resolve(__dirname, '../..');
const site = path.resolve(process.argv[2] || path.join(top, 'build-web'));
let failures = 0;
function check(ok, what) {
  console.log(`web serve ${what}: ${ok ? 'ok' : 'FAILED'}`);
  if (!ok) failures++;
}

// the published folder: the hashed names (the program's three and the page's
// own scripts), each its file's hash, named by index.html
function published() {
  const html = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
  const m = /\/\*files\*\/(.*?)\/\*files\*\//.exec(html);
  const files = m ? JSON.parse(m[1]) : {};
  const forms = { js: /^quintrel\.([0-9a-f]{16})\.js$/, wasm: /^quintrel\.([0-9a-f]{16})\.wasm$/,
                  data: /^quintrel\.([0-9a-f]{16})\.data$/, replays: /^replays\.([0-9a-f]{16})\.js$/ };
  for (const [kind, form] of Object.entries(forms)) {
    const name = files[kind] || '';
    const h = form.exec(name);
    const body = fs.existsSync(path.join(site, name)) ? fs.readFileSync(path.join(site, name)) : null;
    check(h && body && crypto.createHash('sha256').update(body).digest('hex').startsWith(h[1]),
          `index.html names the ${kind} file by its content's hash (${name})`);
  }
  // the world table's sender, from beside index.html; and where its server is: none
  const submit = files.submit || '';
  const sh = /^quintrel-submit\.([0-9a-f]{16})\.js$/.exec(submit);
  const src = fs.readFileSync(path.join(top, 'platform/web/submit.js'));
  check(sh && fs.existsSync(path.join(site, submit)) && fs.readFileSync(path.join(site, submit)).equals(src) &&
        crypto.createHash('sha256').update(src).digest('hex').startsWith(sh[1]),
        `index.html names submit.js by its content's hash (${submit})`);
  let where = null;
  try { where = JSON.parse(fs.readFileSync(path.join(site, 'scores.json'), 'utf8')); } catch (e) { where = null; }
  check(where && where.api === null, `scores.json names no world table server (${JSON.stringify(where)})`);
  const others = fs.readdirSync(site).filter((f) => /^quintrel/.test(f) && !Object.values(files).includes(f));
  check(others.join() === 'quintrel-headless.js', `no other build's files are published beside them (${others.join(', ')})`);
}

function get(port, file, headers = {}, method = 'GET') {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: file, method, headers }, (res) => {
      let n = 0;
      res.on('data', (b) => { n += b.length; });
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, bytes: n }));
    });
    req.on('error', reject);
    req.end();
  });
}

async function server() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quinserve.'));
  fs.writeFileSync(path.join(dir, 'index.html'), '<!DOCTYPE html>page');
  fs.writeFileSync(path.join(dir, 'quintrel.0123456789abcdef.wasm'), Buffer.alloc(1000, 7));
  fs.writeFileSync(path.join(dir, 'plain.js'), 'x');
  fs.mkdirSync(path.join(dir, '.work'));
  fs.writeFileSync(path.join(dir, '.work', 'secret'), 's');
  const srv = spawn('node', [path.join(top, 'scripts/webserve.js'), dir, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  try {
    const port = await new Promise((resolve, reject) => {
      srv.stdout.on('data', (b) => { const m = /127\.0\.0\.1:(\d+)\//.exec(String(b)); if (m) resolve(Number(m[1])); });
      srv.on('exit', () => reject(new Error('the server did not start')));
    });
    const hashed = '/quintrel.0123456789abcdef.wasm';
    const first = await get(port, hashed), page = await get(port, '/');
    const etag = first.headers.etag, modified = first.headers['last-modified'];
    check(!!etag && !!modified, `a file has an ETag and a Last-Modified (${etag}, ${modified})`);
    const later = new Date(Date.parse(modified) + 3600e3).toUTCString();
    const earlier = new Date(Date.parse(modified) - 3600e3).toUTCString();
    // path | request headers | method | status | Cache-Control ('' none looked at) | bytes
    const cases = [
      [hashed, {}, 'GET', 200, 'public, max-age=31536000, immutable', 1000],
      ['/', {}, 'GET', 200, 'no-cache', 19],
      ['/index.html', {}, 'HEAD', 200, 'no-cache', 0],
      ['/plain.js', {}, 'GET', 200, 'no-cache', 1],
      [hashed, { 'If-None-Match': etag }, 'GET', 304, 'public, max-age=31536000, immutable', 0],
      [hashed, { 'If-None-Match': `"x", W/${etag}` }, 'GET', 304, '', 0],
      [hashed, { 'If-None-Match': '"other"' }, 'GET', 200, '', 1000],
      // If-None-Match decides over If-Modified-Since
      [hashed, { 'If-None-Match': '"other"', 'If-Modified-Since': later }, 'GET', 200, '', 1000],
      ['/', { 'If-None-Match': page.headers.etag }, 'GET', 304, 'no-cache', 0],
      ['/', { 'If-Modified-Since': later }, 'GET', 304, '', 0],
      ['/', { 'If-Modified-Since': earlier }, 'GET', 200, '', 19],
      ['/', { 'If-Modified-Since': 'garbage' }, 'GET', 200, '', 19],
      ['/.work/secret', {}, 'GET', 404, '', -1],
      ['/nothing.js', {}, 'GET', 404, '', -1],
      ['/', {}, 'POST', 405, '', -1],
    ];
    for (const [file, headers, method, status, cache, bytes] of cases) {
      const r = await get(port, file, headers, method);
      const ok = r.status === status && (!cache || r.headers['cache-control'] === cache) && (bytes < 0 || r.bytes === bytes);
      check(ok, `${method} ${file} ${JSON.stringify(headers)}: ${r.status}, ${r.headers['cache-control'] || '-'}, ${r.bytes} bytes`);
    }
    // a changed file has another validator: the old one gets the file again
    fs.writeFileSync(path.join(dir, 'index.html'), '<!DOCTYPE html>a longer page');
    const changed = await get(port, '/', { 'If-None-Match': page.headers.etag });
    check(changed.status === 200 && changed.headers.etag !== page.headers.etag,
          `a changed file is sent again for the old validator (${changed.status})`);
  } finally {
    srv.kill();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

(async () => {
  published();
  await server();
  if (failures) process.exit(1);
})().catch((e) => {
  console.log(`web serve: FAILED (${e.message})`);
  process.exit(1);
});
