// Serves a built folder (build-web/) as any static file host would: plain
// files with their types and validators (ETag, Last-Modified; 304 when the
// browser's copy is current), hashed names cached for a year, the rest
// revalidated; no special headers. Dot-files and folders (the
// build's .work/) are not served. Used by ./web and the browser test.
//   node scripts/webserve.js DIR PORT
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const root = path.resolve(process.argv[2] || '.');
const port = Number(process.argv[3] || 8095);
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

const server = http.createServer((req, res) => {
  let name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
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
  console.log(`Serving ${root} on http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
});
