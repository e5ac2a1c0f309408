// The page's side of the world high-score table (quintrel-scores,
// docs/scores.md): when the page is served together with a table server
// (./web --with-scores, or a web server that hands /api/ to one), every
// finished live game's replay, which the page announces with a
// 'quintrel-replay' event ({name, bytes, result}), is sent there with fetch,
// its verdict awaited, and the page's status line (#worldtable, outside the
// game's picture) says "world table: rank 12 of 340 (score 12340)" or
// "world table: not sent: REASON". The game's own screens stay as they are.
//
// Where the server is, scores.json beside the page says, read once as the
// page loads: {"api": "api/"} (its /api/, relative to the page), or
// {"api": null} for none, as the build publishes it (then nothing is ever
// sent); ./web --with-scores answers it with its server's. window.quinScores
// tells the tests: ready (a promise of whether a server is named), api, and
// the lines said.
(function() {
  'use strict';
  var POLL_MS = 250, POLL_SECONDS = 180, REQUEST_SECONDS = 30;
  var scores = window.quinScores = {server: false, api: '', ready: null, said: []};

  var say = function(text) {
    var line = document.getElementById('worldtable');
    scores.said.push('world table: ' + text);
    if (!line) return;
    line.textContent = 'world table: ' + text;
    line.style.display = '';
  };
  // A fetch with a bound, answered with its status and its JSON ({} for none).
  var ask = function(url, init) {
    var ctl = typeof AbortController === 'function' ? new AbortController() : null;
    var timer = ctl && setTimeout(function() { ctl.abort(); }, REQUEST_SECONDS * 1000);
    init = init || {};
    init.cache = 'no-store';
    if (ctl) init.signal = ctl.signal;
    return fetch(url, init).then(function(r) {
      return r.text().then(function(t) {
        var j = {};
        try { j = JSON.parse(t); } catch (e) { j = {}; }
        return {status: r.status, j: j && typeof j === 'object' ? j : {}};
      });
    }, function(e) {
      throw new Error(e && e.name === 'AbortError' ? 'the score server did not answer in time'
                                                    : 'the score server cannot be reached');
    }).then(function(a) {
      if (timer) clearTimeout(timer);
      return a;
    }, function(e) {
      if (timer) clearTimeout(timer);
      throw e;
    });
  };
  var integer = function(v) { return typeof v === 'number' && Math.floor(v) === v; };

  // The verdict, once the server has played the game: the line to say, or null.
  var verdict = function(j) {
    if (j.state === 'verified' && integer(j.score)) {
      return integer(j.rank) && integer(j.of) ? 'rank ' + j.rank + ' of ' + j.of + ' (score ' + j.score + ')'
                                              : 'ranked (score ' + j.score + ')';
    }
    if (j.state === 'rejected') return 'not ranked: ' + (typeof j.reason === 'string' ? j.reason : 'the server refused it');
    return null;
  };
  var poll = function(id) {
    var end = Date.now() + POLL_SECONDS * 1000;
    var once = function() {
      return ask(scores.api + 'replays/' + id + '/status').then(function(a) {
        var line = a.status === 200 ? verdict(a.j) : null;
        if (line) return line;
        if (Date.now() > end) return 'sent; not played by the server yet: ' + scores.api + 'replays/' + id + '/status';
        return new Promise(function(r) { setTimeout(r, POLL_MS); }).then(once);
      }, function(e) {
        return 'sent (replay ' + id + '); its place could not be read: ' + e.message;
      });
    };
    return once();
  };

  var send = function(d) {
    if (!(d.bytes instanceof Uint8Array) || !d.bytes.length) return;
    var m = /(?:^|\s)score=(\d+)(?:\s|$)/.exec(typeof d.result === 'string' ? d.result : '');
    if (m && Number(m[1]) === 0) return;  // a game that scored nothing is not sent
    say('sending ' + (typeof d.name === 'string' && d.name ? d.name : 'the game') + '...');
    ask(scores.api + 'replays' + (m ? '?claim=' + m[1] : ''),
        {method: 'POST', body: d.bytes, headers: {'Content-Type': 'text/plain'}}).then(function(a) {
      if ((a.status === 200 || a.status === 202) && a.j.accepted === true && integer(a.j.id)) return poll(a.j.id);
      var why = typeof a.j.error === 'string' && a.j.error ? a.j.error : 'the server answered HTTP ' + a.status;
      return 'not sent: ' + why;
    }).then(say, function(e) { say('not sent: ' + e.message); });
  };

  scores.ready = ask('scores.json').then(function(a) {
    var api = a.status === 200 && typeof a.j.api === 'string' && a.j.api ? a.j.api : '';
    scores.api = api && api.slice(-1) !== '/' ? api + '/' : api;
    return !!api;
  }, function() { return false; }).then(function(there) {
    scores.server = there;
    return there;
  });
  // (heard from the start: a game that ends before scores.json is read is sent once it is)
  window.addEventListener('quintrel-replay', function(ev) {
    var d = ev.detail || {};
    scores.ready.then(function(there) { if (there) send(d); });
  });
})();
