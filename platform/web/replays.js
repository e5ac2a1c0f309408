// Replays in the page, beside the loader in index.html (one script for the
// page, not one per run of the program as page.js is):
//   - every live game is recorded by the program itself into /save/replays
//     (the browser's storage), under the native names and keep rule
//     (platform/host/record.*, replaykeep.*); once its run has ended and the
//     file is in storage, the end panel offers "Save replay" (a download of
//     the file), the kept ones are listed there, and the page tells the
//     world-table client with a 'quintrel-replay' event (docs/web.md);
//   - a replay file dropped on the page, or named by ?replay=URL (this
//     page's own site only), is played: the file is written into the run's
//     memory file system and the program started with --replay, as the
//     native program is (a file of another version or data set is refused
//     with the native line); space pauses, + and - change the speed, ESC
//     stops, and on a touch device buttons give the same; the line over the
//     picture says "paused", "4x", "replay ended".
// window.quinReplays is what index.html and page.js call: prepare(Module)
// before a run, ended(Module, code) at its end. "Play again" is a live game
// even with a replay taken meanwhile: that one is watched by its own button.
(function() {
  'use strict';
  var $ = function(id) { return document.getElementById(id); };
  var R = window.quinReplays = {
    pending: null,   // {name, bytes}: the replay taken, to watch
    next: null,      // the replay the next run plays (a live game's when null)
    playing: null,   // the replay this run plays, or null for a live game
    last: null,      // the live game's kept replay: {name, bytes, result}
  };

  // A file's name as the page writes it into the memory file system and
  // offers it for download: its last part, characters other than
  // A-Z a-z 0-9 . - _ as '_'.
  function safename(name) {
    var n = String(name || 'replay').split(/[\\/]/).pop().replace(/[^A-Za-z0-9._-]/g, '_');
    return n && n !== '.' && n !== '..' ? n : 'replay.qrp';
  }

  // The trailer's result ("score=... name=..."), unescaped, or '' for a file
  // without one (cut short).
  function result(bytes) {
    var text = new TextDecoder('latin1').decode(bytes);
    var m = /(?:^|\n)# replay result=([^\n\r]*)/.exec(text);
    if (!m) return '';
    return m[1].replace(/%([0-9a-fA-F]{2})/g, function(_, h) { return String.fromCharCode(parseInt(h, 16)); });
  }

  // ---- the page's own parts: the line over the picture, the buttons ------------------
  var style = document.createElement('style');
  style.textContent = [
    '#replayline { position: absolute; left: .5em; top: .5em; padding: .1em .5em; background: #000; color: #fff;',
    '  font: bold 14px monospace; pointer-events: none; }',
    '#replaybar { display: none; gap: .4em; }',
    'body.replaying #replaybar { display: flex; }',
    'body.replaying #touchbar > button[data-key], body.replaying #touchbar > label { display: none; }',
    '@media (orientation: landscape) { body.touch #replaybar { flex-direction: column; } }',
    '#replayhint { display: none; }',
    'body.replaying #replayhint { display: inline; }',
    'body.replaying #controls { display: none; }',
    '#replaynote { flex: none; padding: .2em .5em; text-align: center; color: #fc8; }',
    '#kept { margin-top: .6em; text-align: left; font-size: .9em; }',
    '#kept ul { max-height: 12em; overflow-y: auto; margin: .3em 0; padding-left: 1.2em; }',
    '#kept button { font-size: .9em; padding: 0 .4em; margin: 0 0 0 .4em; }',
  ].join('\n');
  document.head.appendChild(style);
  var line = document.createElement('div');
  line.id = 'replayline';
  line.style.display = 'none';
  $('stage').appendChild(line);
  var note = document.createElement('div');
  note.id = 'replaynote';
  note.style.display = 'none';
  var hint = $('hint');
  hint.parentNode.insertBefore(note, hint);
  // the controls line while a replay plays
  var keys = document.createElement('span');
  keys.id = 'replayhint';
  keys.textContent = 'A replay: space pauses \u00b7 + and \u2212 change the speed (1x to 8x) \u00b7 ESC stops';
  hint.insertBefore(keys, hint.firstChild);
  // a line of the replays' own under the picture ('' hides it)
  R.say = function(text) {
    note.textContent = text;
    note.style.display = text ? '' : 'none';
  };
  // the touch device's controls, in its bar of buttons
  var bar = document.createElement('span');
  bar.id = 'replaybar';
  [['pause', 'Pause', 0], ['slower', '\u2212', -1], ['faster', '+', 1], ['stop', 'Stop', 2]].forEach(function(b) {
    var el = document.createElement('button');
    el.type = 'button';
    el.id = 'replay' + b[0];
    el.textContent = b[1];
    el.addEventListener('click', function() { control(b[2]); });
    bar.appendChild(el);
  });
  $('touchbar').insertBefore(bar, $('touchbar').firstChild);
  // the end panel's: "Save replay", and the kept ones
  var save = document.createElement('button');
  save.id = 'savereplay';
  save.type = 'button';
  save.textContent = 'Save replay';
  save.style.display = 'none';
  save.addEventListener('click', function() { if (R.last) download(R.last.name, R.last.bytes); });
  var watch = document.createElement('button');
  watch.id = 'watchreplay';
  watch.type = 'button';
  watch.style.display = 'none';
  watch.addEventListener('click', function() { if (R.pending) run(); });
  var kept = document.createElement('details');
  kept.id = 'kept';
  kept.style.display = 'none';
  var ended = $('ended');
  ended.appendChild(document.createTextNode(' '));
  ended.appendChild(save);
  ended.appendChild(document.createTextNode(' '));
  ended.appendChild(watch);
  ended.appendChild(kept);

  function running() {
    var q = window.quintrel && window.quintrel.status();
    return !!(q && q.runs > 0 && !q.ended);
  }
  function control(what) {
    var M = window.Module;
    if (R.playing && running() && M && M._web_replay_control) M._web_replay_control(what);
  }
  function download(name, bytes) {
    var url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    var a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.parentNode.removeChild(a);
    setTimeout(function() { URL.revokeObjectURL(url); }, 10000);
  }

  // ---- playing a replay ----------------------------------------------------------------
  // The next run plays it: at once where the page is loaded and no program
  // runs, else once the one that runs has ended (the end panel's button).
  R.take = function(name, bytes) {
    R.pending = {name: safename(name), bytes: new Uint8Array(bytes)};
    var boot = window.quinBoot;
    var label = 'Watch the replay ' + R.pending.name;
    if (running()) {
      watch.textContent = label;
      watch.style.display = '';
      R.say('the replay ' + R.pending.name + ' can be watched once this game has ended');
      return;
    }
    R.say('');
    var start = $('start');
    if (!boot || !boot.wasm || boot.runs === 0) {
      // the first run starts with the start button's click (the sound may start only in a gesture)
      if (start) start.textContent = label;
      R.next = R.pending;
      return;
    }
    run();
  };
  function run() {
    var boot = window.quinBoot;
    if (!boot || !boot.wasm) return;
    R.next = R.pending;
    var go = function() { boot.run(); };
    if (window.quintrel && window.quintrel.settled) window.quintrel.settled().then(go);
    else go();
  }

  // Called by index.html's boot.run with the run's fresh Module, before its
  // script runs: the arguments and the file for a replay; the end of a run
  // that ends before its backend started.
  R.prepare = function(M) {
    R.playing = R.next;
    R.next = null;
    if (R.playing && R.playing === R.pending) R.pending = null;
    R.last = null;
    save.style.display = watch.style.display = kept.style.display = 'none';
    line.style.display = 'none';
    document.body.classList.toggle('replaying', !!R.playing);
    if (!R.playing) return;
    var p = R.playing, file = '/replay/' + p.name;
    // its own save folder in memory: the player's high scores are not touched
    M.quinArguments = ['--data', '/data', '--save', '/watch', '--replay', file];
    M.quinWatching = true;  // (page.js: the picture does not take the pointer)
    (M.preRun = M.preRun || []).push(function() {
      M.FS.mkdir('/replay');
      M.FS.mkdir('/watch');
      M.FS.writeFile(file, p.bytes);
    });
    M.quinReplaySaid = function(speed, paused, over) {
      var t = over ? 'replay ended' : paused ? 'paused' : speed > 1 ? speed + 'x' : '';
      line.textContent = t;
      line.style.display = t ? '' : 'none';
      var b = $('replaypause');
      if (b) b.textContent = paused ? 'Go on' : 'Pause';
    };
  };

  // The kept replays, newest first, each to save or to watch.
  function listkept(M) {
    var names = [];
    try {
      names = M.FS.readdir('/save/replays').filter(function(n) { return /^quintrel-.*\.qrp$/.test(n); });
    } catch (e) { /* none yet */ }
    names.sort().reverse();
    kept.innerHTML = '';
    if (!names.length) return;
    var sum = document.createElement('summary');
    sum.textContent = 'Kept replays (' + names.length + ')';
    kept.appendChild(sum);
    var ul = document.createElement('ul');
    names.forEach(function(n) {
      var li = document.createElement('li');
      li.appendChild(document.createTextNode(n));
      var read = function() { return M.FS.readFile('/save/replays/' + n); };
      [['Save', function() { download(n, read()); }], ['Watch', function() { R.take(n, read()); }]].forEach(function(b) {
        var el = document.createElement('button');
        el.type = 'button';
        el.textContent = b[0];
        el.addEventListener('click', b[1]);
        li.appendChild(el);
      });
      ul.appendChild(li);
    });
    kept.appendChild(ul);
    kept.style.display = '';
  }

  // Called by page.js when the run's program has ended (after its own end
  // panel is up).
  R.ended = function(M, code) {
    document.body.classList.remove('replaying');
    if (R.pending) {
      watch.textContent = 'Watch the replay ' + R.pending.name;
      watch.style.display = '';
      R.say('');
    }
    if (R.playing) {
      var t = $('endtext');
      if (t) t.textContent = code === 0 ? 'The replay has ended.' : 'The replay could not be played to its end.';
      return;
    }
    var path = M._web_record_kept ? M.UTF8ToString(M._web_record_kept()) : '';
    if (!path) return;
    var settled = window.quintrel && window.quintrel.settled ? window.quintrel.settled() : Promise.resolve();
    settled.then(function() {
      var bytes;
      try { bytes = M.FS.readFile(path); } catch (e) { return; }
      var name = path.split('/').pop();
      R.last = {name: name, bytes: bytes, result: result(bytes)};
      save.style.display = '';
      listkept(M);
      var t = $('endtext');
      if (code !== 0 && t) t.textContent = 'The game stopped. Save its replay to attach it to a report.';
      // a session that ran to its end: the world-table client may send it
      if (R.last.result && code === 0) {
        window.dispatchEvent(new CustomEvent('quintrel-replay',
          {detail: {name: name, bytes: bytes, result: R.last.result}}));
      }
    });
  };

  // ---- where a replay comes from: a drop, or ?replay=URL ---------------------------------
  window.addEventListener('dragover', function(e) {
    if (e.dataTransfer && Array.prototype.indexOf.call(e.dataTransfer.types || [], 'Files') >= 0) e.preventDefault();
  });
  window.addEventListener('drop', function(e) {
    var f = e.dataTransfer && e.dataTransfer.files && e.dataTransfer.files[0];
    if (!f) return;
    e.preventDefault();
    f.arrayBuffer().then(function(b) { R.take(f.name, b); },
                         function(err) { R.say('the dropped file could not be read (' + (err.message || err) + ')'); });
  });
  var m = /[?&]replay=([^&#]*)/.exec(location.search);
  if (m) {
    var asked = decodeURIComponent(m[1].replace(/\+/g, ' ')), url;
    try { url = new URL(asked, location.href); } catch (e) { url = null; }
    if (!url || url.origin !== location.origin) {
      R.say('a replay is played only from this page\'s own site: ' + asked + ' is not');
    } else {
      fetch(url.href).then(function(r) {
        if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
        return r.arrayBuffer();
      }).then(function(b) {
        R.take(decodeURIComponent(url.pathname.split('/').pop()) || 'replay.qrp', b);
      }, function(e) {
        R.say('the replay ' + asked + ' could not be loaded (' + (e.message || e) + ')');
      });
    }
  }
})();
