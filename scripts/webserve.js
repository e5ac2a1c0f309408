// Serves a built folder (build-web/) as any static file host would: plain
// files with their types and validators (ETag, Last-Modified; 304 when the
// browser's copy is current), hashed names cached for a year, the rest
// revalidated; no special headers. Dot-files and folders (the
// build's .work/) are not served. Used by ./web and the browser tests.
//   node scripts/webserve.js DIR PORT [--with-scores QUINTREL-SCORES [--db FILE]]
// With --with-scores it starts that world table's server on a free loopback
// port (with a scratch SQLite file that goes when it stops, or --db's) and
// hands it every request under /api/ (the page's submit.js finds it there)
// and /scores/ (the table's own page, whose "watch" links come back here),
// with the player's address in X-Forwarded-For, and answers /scores.json
// (where the page's submit.js looks for it) with {"api": "api/"}. It says
// "Serving ..." once both answer.
'use strict';
const http = require('http');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');

const args = process.argv.slice(2);
const option = (name) => {
  const i = args.indexOf(name);
  if (i < 0) return null;
  if (i + 1 >= args.length) {
    console.error(`webserve: ${name} needs a value`);
    process.exit(2);
  }
  const v = args[i + 1];
  args.splice(i, 2);
  return v;
};
const scoresbin = option('--with-scores');
const db = option('--db');
const root = path.resolve(args[0] || '.');
const port = Number(args[1] || 8095);
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.ico': 'image/x-icon', '.png': 'image/png',
};

// A name that carries its content's hash (quintrel.0123abcd....js, as the
// build publishes them) never changes content: cached for good. The rest
// (index.html) is checked with the server at every use.
const HASHED = /\.[0-9a-f]{8,64}\.[a-z0-9]+$/;

// The validators of a file: its size and modification time.
function validators(st) {
  return { ETag: `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}"`,
           'Last-Modified': new Date(Math.floor(st.mtimeMs / 1000) * 1000).toUTCString() };
}
// Whether the request's copy is the file's (If-None-Match first, then If-Modified-Since).
function fresh(req, headers) {
  const tags = req.headers['if-none-match'];
  if (tags !== undefined)
    return tags.split(',').some((t) => t.trim().replace(/^W\//, '') === headers.ETag || t.trim() === '*');
  const since = Date.parse(req.headers['if-modified-since'] || '');
  return !Number.isNaN(since) && Date.parse(headers['Last-Modified']) <= since;
}

// ---- the world table's server, beside the page ---------------------------------------
let scores = null;   // its child process
let upstream = 0;    // the port it listens on, once it does
let scratch = null;  // the scratch folder of its database

// A request under /api/ or /scores/ handed to the server as it came (/scores/X is
// its /X); the answer back as it gave it.
function relay(req, res, to) {
  if (!upstream) {
    res.writeHead(503, { 'Content-Type': 'application/json' }).end('{"accepted":false,"error":"the score server is starting"}\n');
    return;
  }
  const headers = { ...req.headers, 'x-forwarded-for': req.socket.remoteAddress };
  delete headers.host;
  const up = http.request({ host: '127.0.0.1', port: upstream, path: to, method: req.method, headers }, (r) => {
    res.writeHead(r.statusCode, r.headers);
    r.pipe(res);
  });
  up.setTimeout(60000, () => up.destroy(new Error('no answer')));
  up.on('error', () => {
    if (res.headersSent) return res.destroy();
    res.writeHead(502, { 'Content-Type': 'application/json' })
      .end('{"accepted":false,"error":"the score server cannot be reached"}\n');
  });
  req.pipe(up);
}

function startscores(publicurl) {
  let file = db;
  if (!file) {
    scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quinwebscores.'));
    file = path.join(scratch, 'scores.db');
  }
  scores = spawn(scoresbin, ['--listen', '127.0.0.1:0', '--db', file, '--trust-proxy', '--public-url', publicurl],
                 { stdio: ['ignore', 'pipe', 'inherit'] });
  let out = '';
  return new Promise((resolve, reject) => {
    scores.on('error', (e) => reject(new Error(`cannot start ${scoresbin}: ${e.message}`)));
    scores.on('exit', (code, sig) => {
      if (!upstream) reject(new Error(`${scoresbin} ended before it listened (${sig || 'exit code ' + code})`));
      else if (!stopping) { console.error(`webserve: the score server ended (${sig || 'exit code ' + code})`); stop(1); }
    });
    scores.stdout.on('data', (b) => {
      if (upstream) return process.stdout.write(b);
      out += b;
      const m = /listening on 127\.0\.0\.1:(\d+)\n/.exec(out);
      if (m) {
        upstream = Number(m[1]);
        resolve();
      }
    });
  });
}

let stopping = false;
function stop(code) {
  stopping = true;
  if (scores && scores.exitCode === null) scores.kill('SIGTERM');
  const done = () => {
    if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
    process.exit(code);
  };
  if (scores && scores.exitCode === null) scores.on('exit', done);
  else done();
}
for (const sig of ['SIGINT', 'SIGTERM', 'SIGHUP']) process.on(sig, () => stop(0));

const server = http.createServer((req, res) => {
  const pathname = new URL(req.url, 'http://x').pathname;
  if (scoresbin && (pathname.startsWith('/api/') || pathname === '/scores' || pathname.startsWith('/scores/'))) {
    const u = new URL(req.url, 'http://x');
    relay(req, res, pathname.startsWith('/api/') ? req.url : (u.pathname.slice(7) || '/') + u.search);
    return;
  }
  if (scoresbin && pathname === '/scores.json' && (req.method === 'GET' || req.method === 'HEAD')) {
    res.writeHead(200, { 'Content-Type': 'application/json', 'Cache-Control': 'no-cache' });
    res.end(req.method === 'HEAD' ? undefined : '{"api": "api/"}\n');
    return;
  }
  let name = decodeURIComponent(pathname);
  if (name.endsWith('/')) name += 'index.html';
  const file = path.join(root, path.normalize(name));
  const inside = file.startsWith(root + path.sep);
  const hidden = name.split('/').some((part) => part.startsWith('.'));
  if (!inside || hidden) {
    res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
    return;
  }
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.writeHead(405).end();
    return;
  }
  fs.stat(file, (err, st) => {
    if (err || !st.isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    const headers = validators(st);
    headers['Cache-Control'] = HASHED.test(path.basename(file)) ? 'public, max-age=31536000, immutable' : 'no-cache';
    if (fresh(req, headers)) {
      res.writeHead(304, headers).end();
      return;
    }
    headers['Content-Type'] = types[path.extname(file)] || 'application/octet-stream';
    headers['Content-Length'] = st.size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') res.end();
    else fs.createReadStream(file).pipe(res);
  });
});
server.on('error', (e) => {
  console.error(`webserve: cannot serve on port ${port}: ${e.message}`);
  process.exit(1);
});
server.listen(port, '127.0.0.1', () => {
  const url = `http://127.0.0.1:${server.address().port}`;
  if (!scoresbin) {
    console.log(`Serving ${root} on ${url}/ (Ctrl+C stops)`);
    return;
  }
  startscores(url).then(() => {
    console.log(`Serving ${root} on ${url}/ with the world table at ${url}/scores/ ` +
                `(quintrel-scores on 127.0.0.1:${upstream}, ${db || 'a scratch database'}; Ctrl+C stops)`);
  }, (e) => {
    console.error(`webserve: ${e.message}`);
    stop(1);
  });
});
