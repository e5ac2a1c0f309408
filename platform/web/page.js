// The page's side of the browser build (emscripten --pre-js): the program's
// arguments, the save folder on the browser's storage, the canvas and its
// sharp scaling, the listeners, the sound's sink, the read-only hook
// window.quintrel, and what the page shows when the program ends.
'use strict';
var QUINRATE = 44100;          // the mixer's rate (platform/sound.h)
var QUINRINGMS = 60;           // the most sound queued
var QUINQUANTUM = 128;         // frames a worklet renders at a call
Module.arguments = ['--data', '/data', '--save', '/save'];
Module.quinReady = false;
Module.quinLines = [];         // what the program printed, for its last word

Module.print = function(line) { Module.quinLines.push(line); console.log(line); };
Module.printErr = function(line) { Module.quinLines.push(line); console.warn(line); };

// ---- the save folder: IndexedDB, or memory where the browser refuses it ----------
var quinPersist = true, quinSyncing = false, quinSyncAgain = false;
function quinMemoryOnly(why) {
  if (!quinPersist) return;
  quinPersist = false;
  console.warn('quintrel: the browser keeps no storage for this page (' + why +
               '); the high scores last until the page is closed');
}
// Writes the save folder to IndexedDB; called after every file written there
// is closed or renamed into it. One sync at a time; a write meanwhile syncs
// again after it. The program runs on while a sync waits for the database, so
// a file the sync listed may be gone (renamed) when it is read: that sync is
// made again; only a database that keeps failing means no storage.
var quinSyncErrors = 0;
function quinFlush() {
  if (!quinPersist) return;
  if (quinSyncing) { quinSyncAgain = true; return; }
  quinSyncing = true;
  FS.syncfs(false, function(err) {
    quinSyncing = false;
    if (err) {
      if (++quinSyncErrors >= 3) quinMemoryOnly(err.message || err);
      else quinSyncAgain = true;
    } else {
      quinSyncErrors = 0;
    }
    if (quinSyncAgain) { quinSyncAgain = false; quinFlush(); }
  });
}
// Every file written into the save folder, closed or renamed into it, is
// flushed. (Installed after the first load, whose own writes need none.)
function quinWatchSaves() {
  var close = FS.close;
  FS.close = function(stream) {
    var path = stream.path || '', wrote = (stream.flags & 3) !== 0;
    var r = close.apply(this, arguments);
    if (wrote && path.indexOf('/save/') === 0) quinFlush();
    return r;
  };
  // the score file is written beside its place and renamed over it
  var rename = FS.rename;
  FS.rename = function(from, to) {
    var r = rename.apply(this, arguments);
    if (String(to).indexOf('/save/') === 0) quinFlush();
    return r;
  };
}
(Module.preRun = Module.preRun || []).push(function() {
  FS.mkdir('/save');
  try {
    if (!window.indexedDB) throw new Error('no IndexedDB');
    FS.mount(IDBFS, {}, '/save');
  } catch (e) {
    quinMemoryOnly(e.message);
    return;
  }
  addRunDependency('quintrel-save');
  FS.syncfs(true, function(err) {
    if (err) quinMemoryOnly(err.message || err);
    quinWatchSaves();
    // the program starts once this sync has quite finished
    setTimeout(function() { removeRunDependency('quintrel-save'); }, 0);
  });
});

// ---- the canvas ---------------------------------------------------------------------
var quinCanvas, quinCtx, quinSmall, quinSmallCtx, quinImage, quinSharp, quinSharpCtx;
var quinSize = '';
function quinDraw() {
  requestAnimationFrame(quinDraw);
  var dpr = window.devicePixelRatio || 1;
  var w = Math.max(1, Math.round(quinCanvas.clientWidth * dpr));
  var h = Math.max(1, Math.round(quinCanvas.clientHeight * dpr));
  var resized = w + 'x' + h !== quinSize;
  if (!QUIN.frame && !resized) return;
  if (resized) { quinCanvas.width = w; quinCanvas.height = h; quinSize = w + 'x' + h; }
  if (QUIN.frame) {
    quinImage.data.set(HEAPU8.subarray(QUIN.frame, QUIN.frame + 320 * 200 * 4));
    quinSmallCtx.putImageData(quinImage, 0, 0);
    QUIN.frame = 0;
  }
  // nearest to the largest integer multiple, then smooth to the 4:3 rectangle
  var l = Module._web_layout(w, h) >> 2;
  var x = HEAP32[l], y = HEAP32[l + 1], rw = HEAP32[l + 2], rh = HEAP32[l + 3], k = HEAP32[l + 4];
  if (quinSharp.width !== 320 * k) { quinSharp.width = 320 * k; quinSharp.height = 200 * k; }
  quinSharpCtx.imageSmoothingEnabled = false;
  quinSharpCtx.drawImage(quinSmall, 0, 0, 320 * k, 200 * k);
  quinCtx.fillStyle = '#000';
  quinCtx.fillRect(0, 0, w, h);
  quinCtx.imageSmoothingEnabled = true;
  quinCtx.imageSmoothingQuality = 'medium';
  quinCtx.drawImage(quinSharp, x, y, rw, rh);
}

// ---- sound: the page's sink, started at the first gesture ---------------------------
// The ring both sinks keep: push() takes the mixer's frames (full: the oldest
// go, down to half, as the SDL ring does), take() fills a device buffer (dry:
// silence until it is half full again). Self-contained: its text is also the
// audio worklet's.
function quinRing(cap) {
  var ring = new Float32Array(cap * 2), head = 0, wait = true;
  var r = {cap: cap, fill: 0, received: 0, drops: 0, peak: 0};
  r.push = function(f) {
    var n = f.length / 2;
    for (var i = 0; i < n; i++) {
      if (r.fill === cap) {
        var drop = cap - (cap >> 1);
        head = (head + drop) % cap; r.fill -= drop; r.drops++;
      }
      var t = (head + r.fill) % cap;
      ring[2 * t] = f[2 * i]; ring[2 * t + 1] = f[2 * i + 1]; r.fill++;
    }
    r.received += n;
  };
  r.take = function(L, R) {
    var want = L.length;
    if (wait && r.fill >= cap >> 1) wait = false;
    var n = wait ? 0 : Math.min(r.fill, want);
    for (var i = 0; i < n; i++) {
      var a = ring[2 * head], b = ring[2 * head + 1];
      L[i] = a; R[i] = b; head = (head + 1) % cap;
      var m = Math.max(Math.abs(a), Math.abs(b)); if (m > r.peak) r.peak = m;
    }
    r.fill -= n;
    if (n < want) { L.fill(0, n); R.fill(0, n); wait = true; }
  };
  return r;
}
var QUINWORKLET = quinRing.toString() + '\n' + [
  'class QuintrelSink extends AudioWorkletProcessor {',
  '  constructor(o) {',
  '    super();',
  '    this.ring = quinRing(o.processorOptions.cap); this.calls = 0;',
  '    this.port.onmessage = (e) => this.ring.push(e.data);',
  '  }',
  '  process(inputs, outputs) {',
  '    const r = this.ring, l = outputs[0][0];',
  '    r.take(l, outputs[0][1] || l);',
  '    if (++this.calls % 2 === 0) {',
  '      this.port.postMessage({fill: r.fill, received: r.received, drops: r.drops, peak: r.peak});',
  '      r.peak = 0;',
  '    }',
  '    return true;',
  '  }',
  '}',
  "registerProcessor('quintrel-sink', QuintrelSink);"].join('\n');
var QUINSCRIPTBUF = 512;       // frames a script processor's call fills
// The sink's common part: a ring of 60 ms less what the device takes at a
// call, so that what is queued (the ring, and the block being played) stays
// within 60 ms; the rate follower keeps the ring half full. It is live from
// the device's first call: sound made before that is dropped, not piled up.
function quinSink(ctx, path, block) {
  var cap = Math.floor(QUINRATE * QUINRINGMS / 1000) - block;
  return {ctx: ctx, path: path, cap: cap, target: cap >> 1, block: block, live: false, drops: 0, peak: 0, most: 0};
}
// The audio worklet: its ring is in the audio thread; it reports its fill
// every other call, and what was posted since is counted as on its way.
function quinWorklet(ctx) {
  var url = URL.createObjectURL(new Blob([QUINWORKLET], {type: 'text/javascript'}));
  return ctx.audioWorklet.addModule(url).then(function() {
    var a = quinSink(ctx, 'worklet', QUINQUANTUM);
    var node = new AudioWorkletNode(ctx, 'quintrel-sink',
                                    {numberOfInputs: 0, outputChannelCount: [2], processorOptions: {cap: a.cap}});
    node.connect(ctx.destination);
    var posted = 0, received = 0, fill = 0;
    node.port.onmessage = function(e) {
      a.live = true;
      fill = e.data.fill; received = e.data.received; a.drops = e.data.drops;
      a.peak = Math.max(a.peak, e.data.peak);
    };
    a.post = function(f) {
      posted += f.length / 2;  // (before the buffer is handed over)
      node.port.postMessage(f, [f.buffer]);
    };
    a.queued = function() { return fill + posted - received; };
    return a;
  });
}
// The script processor, where there is no worklet: the same ring on the
// page's thread, emptied by the node's calls (the device's clock).
function quinScript(ctx) {
  var a = quinSink(ctx, 'script', QUINSCRIPTBUF);
  var r = quinRing(a.cap);
  var node = ctx.createScriptProcessor(QUINSCRIPTBUF, 0, 2);
  node.onaudioprocess = function(e) {
    a.live = true;
    var out = e.outputBuffer;
    r.take(out.getChannelData(0), out.getChannelData(1));
    a.drops = r.drops;
    a.peak = Math.max(a.peak, r.peak);
    r.peak = 0;
  };
  node.connect(ctx.destination);
  a.node = node;  // held, so that it is not collected
  a.post = function(f) { r.push(f); a.drops = r.drops; };
  a.queued = function() { return r.fill; };
  return a;
}
// The way the sound goes: the worklet where the page may have one (a secure
// context: https or this machine), else the script processor; ?audio=script
// or ?audio=worklet chooses (for tests).
function quinAudioPath(ctx) {
  var m = /[?&]audio=(worklet|script)\b/.exec(location.search);
  if (m) return m[1];
  return window.isSecureContext !== false && ctx.audioWorklet && typeof AudioWorkletNode === 'function'
           ? 'worklet' : 'script';
}
var quinAudioTried = false;
function quinStartAudio() {
  if (quinAudioTried || QUIN.ended) return;
  quinAudioTried = true;
  var AC = window.AudioContext || window.webkitAudioContext;
  var ctx;
  try {
    ctx = new AC({sampleRate: QUINRATE, latencyHint: 'interactive'});
  } catch (e) {
    console.warn('quintrel: no sound (' + e.message + ')');
    return;
  }
  var started = function(a) {
    QUIN.audio = a;
    if (QUIN.hiddenAt === null) ctx.resume();
  };
  var script = function(why) {
    if (why) console.warn('quintrel: no audio worklet (' + why + '); the sound goes through a script processor');
    try {
      started(quinScript(ctx));
    } catch (e) {
      console.warn('quintrel: no sound (' + e.message + ')');
    }
  };
  if (quinAudioPath(ctx) === 'script') return script('');
  var worklet;
  try {
    worklet = quinWorklet(ctx);
  } catch (e) {
    return script(e.message);
  }
  worklet.then(started, function(e) { script(e.message || String(e)); });
}

// ---- input --------------------------------------------------------------------------
function quinFullscreen() {
  var stage = document.getElementById('stage') || quinCanvas;
  var p = document.fullscreenElement ? document.exitFullscreen() : stage.requestFullscreen();
  if (p && p.catch) p.catch(function() {});
}
function quinListen() {
  var c = quinCanvas;
  var dpr = function() { return window.devicePixelRatio || 1; };
  window.addEventListener('keydown', function(e) {
    if (!Module.quinReady || QUIN.ended) return;
    quinStartAudio();
    if (e.key === 'F11' || (e.altKey && e.key === 'Enter')) {
      e.preventDefault();
      if (!e.repeat) quinFullscreen();
      return;
    }
    if (e.ctrlKey || e.metaKey || e.altKey) return;  // the browser's own shortcuts
    var took = e.key.length === 1 ? ccall('web_text', 'number', ['string'], [e.key])
                                  : ccall('web_key', 'number', ['string'], [e.key]);
    if (took && e.key !== 'F12') e.preventDefault();
  });
  c.addEventListener('mousemove', function(e) {
    if (!Module.quinReady) return;
    if (document.pointerLockElement === c)
      Module._web_motion(Math.round(e.movementX * dpr()), Math.round(e.movementY * dpr()), c.width, c.height);
    else Module._web_pointer(Math.round(e.offsetX * dpr()), Math.round(e.offsetY * dpr()), c.width, c.height);
  });
  c.addEventListener('mousedown', function(e) {
    e.preventDefault();
    if (!Module.quinReady || QUIN.ended) return;
    quinStartAudio();
    c.focus();
    if (document.pointerLockElement !== c && c.requestPointerLock) {
      try {
        var p = c.requestPointerLock();
        if (p && p.catch) p.catch(function() {});
      } catch (err) { /* the pointer stays free */ }
    }
    Module._web_button(e.button, 1);
  });
  window.addEventListener('mouseup', function(e) {
    if (Module.quinReady && !QUIN.ended) Module._web_button(e.button, 0);
  });
  c.addEventListener('contextmenu', function(e) { e.preventDefault(); });
  c.addEventListener('wheel', function(e) { e.preventDefault(); }, {passive: false});
  document.addEventListener('visibilitychange', function() { QUIN.visibility(document.hidden); });
  var fs = document.getElementById('fullscreen');
  if (fs) fs.addEventListener('click', quinFullscreen);
}

// ---- what the page shows -------------------------------------------------------------
function quinShow(which, text) {
  var msg = document.getElementById('message');
  quinCanvas.style.display = which === 'canvas' ? '' : 'none';
  if (msg) {
    msg.style.display = which === 'canvas' ? 'none' : '';
    if (text !== undefined) msg.textContent = text;
  }
}
Module.quinMode = function(mode) { if (mode === 0x13) quinShow('canvas'); };
Module.quinEnded = function(code) {
  Module.quinExit = code;
  if (document.pointerLockElement) document.exitPointerLock();
  var last = Module.quinLines.filter(function(l) { return l.trim() !== ''; }).pop() || '';
  if (code !== 0) quinShow('message', last || 'The game stopped (exit code ' + code + ').');
  else quinShow('message', 'The game has ended. Reload the page to play again.');
};

Module.onRuntimeInitialized = function() {
  quinCanvas = document.getElementById('screen');
  quinCtx = quinCanvas.getContext('2d', {alpha: false});
  quinSmall = document.createElement('canvas');
  quinSmall.width = 320; quinSmall.height = 200;
  quinSmallCtx = quinSmall.getContext('2d');
  quinImage = quinSmallCtx.createImageData(320, 200);
  quinSharp = document.createElement('canvas');
  quinSharpCtx = quinSharp.getContext('2d');
  quinListen();
  quinCanvas.focus();
  Module.quinReady = true;
  requestAnimationFrame(quinDraw);
};

// The read-only hook for tests and the curious.
window.quintrel = Object.freeze({
  dump: function() { return Module.quinReady ? UTF8ToString(Module._web_dump()) : ''; },
  readSave: function(name) {
    try { return FS.readFile('/save/' + name); } catch (e) { return null; }
  },
  audio: function() {
    var a = QUIN.audio;
    if (!a) return {state: 'none', path: 'none', queuedMs: 0, mostMs: 0, peak: 0, drops: 0};
    // the ring, and the block the device took last (at most that is still to play)
    var ms = function(frames) { return (frames + a.block) * 1000 / QUINRATE; };
    return {state: a.ctx.state, path: a.path, queuedMs: ms(a.queued()), mostMs: ms(a.most),
            peak: a.peak, drops: a.drops};
  },
  status: function() {
    return {ready: Module.quinReady, ended: QUIN.ended, exit: Module.quinExit, mode: QUIN.mode,
            persistent: quinPersist};
  },
});
