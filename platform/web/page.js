// The page's side of the browser build (emscripten --pre-js): the program's
// arguments, the save folder on the browser's storage, the canvas and its
// sharp scaling, the listeners, the sound's sink, the read-only hook
// window.quintrel, touch play, the page's notices and what it shows when the
// program ends. The page's loader (index.html) runs this script once per run
// of the program, each run in a scope of its own with a fresh Module:
// window.quinPage holds what lasts across runs (the notices said, the
// animation frame asked for, the signal that removes a run's listeners).
'use strict';
var QUINRATE = 44100;          // the mixer's rate (platform/sound.h)
var QUINRINGMS = 60;           // the most sound queued
var QUINQUANTUM = 128;         // frames a worklet renders at a call
// The options panel's settings (options.js), kept in the browser: this run's settings file.
var quinStored = window.quinOptions ? window.quinOptions.file() : '';
// (a replay's own arguments come from replays.js)
Module.arguments = (Module.quinArguments || ['--data', '/data', '--save', '/save'])
                       .concat(quinStored ? ['--config', '/options.cfg'] : []);
Module.quinReady = false;
Module.quinLines = [];         // what the program printed, for its last word

var quinPage = window.quinPage = window.quinPage || {said: {}, raf: 0, listeners: null};
// A line under the picture, said once for the page whatever the runs.
function quinNotice(key, text) {
  if (quinPage.said[key]) return;
  quinPage.said[key] = text;
  var n = document.getElementById('notice');
  if (!n) return;
  n.textContent = Object.keys(quinPage.said).map(function(k) { return quinPage.said[k]; }).join(' \u00b7 ');
  n.style.display = '';
}

Module.print = function(line) { Module.quinLines.push(line); console.log(line); };
Module.printErr = function(line) { Module.quinLines.push(line); console.warn(line); };

// ---- the save folder: IndexedDB, or memory where the browser refuses it ----------
var quinPersist = true;
function quinMemoryOnly(why) {
  if (!quinPersist) return;
  quinPersist = false;
  console.warn('quintrel: the browser keeps no storage for this page (' + why +
               '); the high scores last until the page is closed');
  quinNotice('storage', 'high scores will not be kept: ' + why);
}
// cb once what was written to the save folder is in IndexedDB.
function quinSettled(cb) { QUINSAVE.settled(cb); }

// Every file written into the save folder, closed, renamed into it or
// removed, goes out to IndexedDB on its own (platform/web/websave.js); the
// score file's read and rewrite is held by the program (web_save_hold).
// (Installed after the first load, whose own writes need none.)
function quinWatchSaves() {
  var close = FS.close;
  FS.close = function(stream) {
    var path = stream.path || '', wrote = (stream.flags & 3) !== 0;
    var r = close.apply(this, arguments);
    if (wrote) QUINSAVE.out(path);
    return r;
  };
  // the score file is written beside its place and renamed over it; old replays are removed
  var rename = FS.rename;
  FS.rename = function(from, to) {
    var r = rename.apply(this, arguments);
    QUINSAVE.out(from);
    QUINSAVE.out(to);
    return r;
  };
  var unlink = FS.unlink;
  FS.unlink = function(path) {
    var r = unlink.apply(this, arguments);
    QUINSAVE.out(path);
    return r;
  };
}
(Module.preRun = Module.preRun || []).push(function() {
  if (quinStored) FS.writeFile('/options.cfg', quinStored);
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
    QUINSAVE.on = quinPersist;
    QUINSAVE.refused = quinMemoryOnly;
    quinWatchSaves();
    // the program starts once this sync has quite finished
    setTimeout(function() { removeRunDependency('quintrel-save'); }, 0);
  });
});

// ---- the canvas ---------------------------------------------------------------------
var quinCanvas, quinCtx, quinSmall, quinSmallCtx, quinImage, quinSharp, quinSharpCtx;
var quinSize = '', quinPlace = '';
// Drawn only when there is something new: a picture (its changed rows), the
// canvas's new size, a setting's new place; an animation frame is asked for
// then, and none while the picture stands still. A picture the machine gives
// in an animation frame's own task is drawn there and then (quinDrawNow).
function quinWantDraw() {
  if (!quinPage.raf && quinCanvas) quinPage.raf = requestAnimationFrame(quinDraw);
}
Module.quinWantDraw = quinWantDraw;
Module.quinDrawNow = function() {
  if (!quinPage.raf) return;
  cancelAnimationFrame(quinPage.raf);
  quinDraw();
};
function quinDraw() {
  quinPage.raf = 0;
  var dpr = window.devicePixelRatio || 1;
  var w = Math.max(1, Math.round(quinCanvas.clientWidth * dpr));
  var h = Math.max(1, Math.round(quinCanvas.clientHeight * dpr));
  var resized = w + 'x' + h !== quinSize;
  if (!QUIN.frame && !QUIN.textframe && !resized && !quinPage.redraw) return;
  var all = resized || quinPage.redraw;
  quinPage.redraw = false;
  if (resized) { quinCanvas.width = w; quinCanvas.height = h; quinSize = w + 'x' + h; }
  var top = 0, end = 200;
  if (QUIN.frame) {
    top = QUIN.top; end = QUIN.end;
    var from = QUIN.frame + top * 320 * 4, to = QUIN.frame + end * 320 * 4;
    quinImage.data.set(HEAPU8.subarray(from, to), top * 320 * 4);
    quinSmallCtx.putImageData(quinImage, 0, 0, 0, top, 320, end - top);
    QUIN.frame = 0; QUIN.top = 200; QUIN.end = 0;
  }
  // nearest to whole multiples, then smooth to the picture's rectangle (the scaling setting's)
  var l = Module._web_layout(w, h) >> 2;
  var x = HEAP32[l], y = HEAP32[l + 1], rw = HEAP32[l + 2], rh = HEAP32[l + 3], kx = HEAP32[l + 4], ky = HEAP32[l + 5];
  if (QUIN.text) return quinDrawText(w, h, x, y, rw, rh);
  if (quinSharp.width !== 320 * kx || quinSharp.height !== 200 * ky) {
    quinSharp.width = 320 * kx; quinSharp.height = 200 * ky;
    all = true;
  }
  // the borders only when the canvas is new or the picture moved: it covers its own place each frame
  var place = x + ',' + y + ',' + rw + ',' + rh;
  if (resized || place !== quinPlace) {
    quinPlace = place;
    quinCtx.fillStyle = '#000';
    quinCtx.fillRect(0, 0, w, h);
    all = true;
  }
  if (all) { top = 0; end = 200; }
  if (end <= top) return;
  quinSharpCtx.imageSmoothingEnabled = false;
  quinSharpCtx.drawImage(quinSmall, 0, top, 320, end - top, 0, top * ky, 320 * kx, (end - top) * ky);
  // Only the changed rows' band of the rectangle is drawn again: the whole
  // picture drawn through a clip to that band (one row more either way, which
  // the smooth stretch blends in), so the band's pixels are what a whole
  // picture's would be. (The step enlarges, but on a canvas smaller than
  // 320 x 240: there 'low' is the same bilinear filter as 'medium', without
  // the mipmaps that only a reduction uses.)
  quinCtx.imageSmoothingEnabled = true;
  quinCtx.imageSmoothingQuality = 'low';
  var clip = top > 0 || end < 200;
  if (clip) {
    var y0 = Math.max(y, Math.floor(y + (top - 1) * rh / 200)), y1 = Math.min(y + rh, Math.ceil(y + (end + 1) * rh / 200));
    quinCtx.save();
    quinCtx.beginPath();
    quinCtx.rect(x, y0, rw, y1 - y0);
    quinCtx.clip();
  }
  quinCtx.drawImage(quinSharp, x, y, rw, rh);
  if (clip) quinCtx.restore();
}

// The text screen (the credits after the quit), 640 x 400, where the picture goes.
var quinText, quinTextCtx, quinTextImage;
function quinDrawText(w, h, x, y, rw, rh) {
  if (!quinText) {
    quinText = document.createElement('canvas');
    quinText.width = 640; quinText.height = 400;
    quinTextCtx = quinText.getContext('2d');
    quinTextImage = quinTextCtx.createImageData(640, 400);
  }
  if (QUIN.textframe) {
    quinTextImage.data.set(HEAPU8.subarray(QUIN.textframe, QUIN.textframe + 640 * 400 * 4));
    quinTextCtx.putImageData(quinTextImage, 0, 0);
    QUIN.textframe = 0;
  }
  quinCtx.fillStyle = '#000';
  quinCtx.fillRect(0, 0, w, h);
  quinCtx.imageSmoothingEnabled = true;
  quinCtx.drawImage(quinText, x, y, rw, rh);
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
  '    if (++this.calls % 8 === 0) {',
  '      this.port.postMessage({fill: r.fill, received: r.received, drops: r.drops, peak: r.peak, at: currentFrame});',
  '      r.peak = 0;',
  '    }',
  '    return true;',
  '  }',
  '}',
  "registerProcessor('quintrel-sink', QuintrelSink);"].join('\n');
var QUINSCRIPTBUF = 512;       // frames a script processor's call fills
var QUINSTALLMS = 60;          // the context's clock standing this long: its device plays nothing
// The sink's common part: a ring of 60 ms less what the device takes at a
// call, so that what is queued (the ring, and the block being played) stays
// within 60 ms; the rate follower keeps the ring half full. It is live from
// the device's first call (heard()), and while the context's clock moves:
// sound made before, or while the device stands (a context said to be
// running whose device has not started yet, as a PulseAudio stream after a
// resume), is dropped, not piled up into the ring's overflows. (A device
// that takes its blocks in bursts moves the clock in steps: chromium's into
// PulseAudio by 512 to 1536 frames, 12 to 35 ms; a clock standing longer
// than the ring's length is not one the ring could follow.)
function quinSink(ctx, path, block) {
  var cap = Math.floor(QUINRATE * QUINRINGMS / 1000) - block;
  var a = {ctx: ctx, path: path, cap: cap, target: cap >> 1, block: block, drops: 0, peak: 0, most: 0};
  var heard = false, clock = -1, moved = 0;
  a.heard = function() { heard = true; };
  Object.defineProperty(a, 'live', {get: function() {
    var now = performance.now(), t = ctx.currentTime;
    if (t !== clock) { clock = t; moved = now; }
    return heard && now - moved < QUINSTALLMS;
  }});
  return a;
}
// The audio worklet: its ring is in the audio thread; it reports its fill
// every eighth call (23 ms: a message to the page's thread is a task there),
// what it has played since is reckoned on the context's clock, and what was
// posted since is counted as on its way.
function quinWorklet(ctx) {
  var url = URL.createObjectURL(new Blob([QUINWORKLET], {type: 'text/javascript'}));
  return ctx.audioWorklet.addModule(url).then(function() {
    var a = quinSink(ctx, 'worklet', QUINQUANTUM);
    var node = new AudioWorkletNode(ctx, 'quintrel-sink',
                                    {numberOfInputs: 0, outputChannelCount: [2], processorOptions: {cap: a.cap}});
    node.connect(ctx.destination);
    var posted = 0, received = 0, fill = 0, at = 0;
    node.port.onmessage = function(e) {
      a.heard();
      fill = e.data.fill; received = e.data.received; a.drops = e.data.drops; at = e.data.at;
      a.peak = Math.max(a.peak, e.data.peak);
    };
    a.post = function(f) {
      posted += f.length / 2;  // (before the buffer is handed over)
      node.port.postMessage(f, [f.buffer]);
    };
    a.queued = function() {
      var played = Math.min(fill, Math.max(0, Math.round(ctx.currentTime * ctx.sampleRate) - at));
      return fill - played + posted - received;
    };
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
    a.heard();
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
  var ctx, boot = window.quinBoot;
  try {
    // the loader's, made in the gesture that started the run
    if (boot && boot.ctx) { ctx = boot.ctx; boot.ctx = null; }
    else if (boot && boot.ctxError) throw new Error(boot.ctxError);
    else ctx = new AC({sampleRate: QUINRATE, latencyHint: 'interactive'});
  } catch (e) {
    console.warn('quintrel: no sound (' + e.message + ')');
    quinNotice('sound', 'no sound device (' + e.message + ')');
    return;
  }
  var started = function(a) {
    QUIN.audio = a;
    // (only a context seen running is stopped for a rest: one the browser
    // keeps suspended from the start is said, below)
    var ran = function() {
      if (a.ran || ctx.state !== 'running') return;
      a.ran = true;
      QUIN.audioRun();
    };
    ctx.addEventListener('statechange', ran);
    QUIN.audioRun();
    ran();
    if (QUIN.hiddenAt === null) {
      // a context the browser keeps suspended after the gesture: no sound
      var look = function() {
        if (QUIN.audio === a && !QUIN.ended && QUIN.hiddenAt === null && !a.ran && ctx.state === 'suspended')
          quinNotice('sound', 'no sound device: the browser keeps the sound stopped');
      };
      setTimeout(look, 1500);
    }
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
function quinLive() { return Module.quinReady && !QUIN.ended; }
// The options panel (options.js) open: the machine stands still; a setting
// changed there: the picture drawn again at once.
Module.quinHold = function(on) { QUIN.hold('options', on); };
Module.quinRedraw = function() { quinPage.redraw = true; quinWantDraw(); };
function quinKey(name) {
  return name.length === 1 ? ccall('web_text', 'number', ['string'], [name])
                           : ccall('web_key', 'number', ['string'], [name]);
}
// A finger's speed on the picture, as a trackpad's: canvas pixels of the
// pointer for one of the finger's. Kept in the browser (localStorage).
var QUINSPEEDKEY = 'quintrel.touchspeed';
function quinTouchSpeed() {
  var v = NaN;
  try { v = Number(localStorage.getItem(QUINSPEEDKEY)); } catch (e) { /* no storage: the default */ }
  return v >= 0.5 && v <= 6 ? v : 2;
}
// The page's listeners for this run; the last run's are removed.
function quinListen() {
  if (quinPage.listeners) quinPage.listeners.abort();
  var ac = quinPage.listeners = new AbortController();
  var on = function(target, type, fn, passive) {
    target.addEventListener(type, fn, passive === false ? {passive: false, signal: ac.signal} : {signal: ac.signal});
  };
  var c = document.getElementById('screen');
  var dpr = function() { return window.devicePixelRatio || 1; };
  var typed = document.getElementById('typed');
  on(window, 'keydown', function(e) {
    if (!quinLive() || e.target === typed) return;
    quinStartAudio();
    if (e.key === 'F11' || (e.altKey && e.key === 'Enter')) {
      e.preventDefault();
      if (!e.repeat) quinFullscreen();
      return;
    }
    if (e.ctrlKey || e.metaKey || e.altKey) return;  // the browser's own shortcuts
    if (e.target && e.target.tagName === 'BUTTON' && (e.key === ' ' || e.key === 'Enter')) return;
    if (quinKey(e.key) && e.key !== 'F12') e.preventDefault();
  });
  on(c, 'mousemove', function(e) {
    if (!quinLive()) return;
    if (document.pointerLockElement === c)
      Module._web_motion(Math.round(e.movementX * dpr()), Math.round(e.movementY * dpr()), c.width, c.height);
    else Module._web_pointer(Math.round(e.offsetX * dpr()), Math.round(e.offsetY * dpr()), c.width, c.height);
  });
  on(c, 'mousedown', function(e) {
    e.preventDefault();
    if (!quinLive()) return;
    quinStartAudio();
    c.focus();
    if (document.pointerLockElement !== c && c.requestPointerLock && !Module.quinWatching) {
      try {
        var p = c.requestPointerLock();
        if (p && p.catch) p.catch(function() {});
      } catch (err) { /* the pointer stays free */ }
    }
    Module._web_button(e.button, 1);
  });
  on(window, 'mouseup', function(e) {
    if (quinLive()) Module._web_button(e.button, 0);
  });
  // The browser takes the first ESC under pointer capture for itself: the
  // hint line says so.
  on(document, 'pointerlockchange', function() {
    var note = document.getElementById('controls');
    if (document.pointerLockElement === c) {
      quinPage.locked = true;
    } else if (quinPage.locked) {
      quinPage.locked = false;
      if (note && quinLive()) note.textContent = 'ESC releases the mouse; press again to end the game';
    }
  });
  on(c, 'contextmenu', function(e) { e.preventDefault(); });
  on(c, 'wheel', function(e) { e.preventDefault(); }, false);

  // Touch: the first finger steers by its motion, as on a trackpad, and is
  // the left button while it is down (held, it fires; a tap is a click); a
  // second finger is the right button (the nuke).
  var t = {first: null, second: null, x: 0, y: 0, rx: 0, ry: 0};
  on(c, 'touchstart', function(e) {
    e.preventDefault();  // no mouse events made up from it, no scrolling
    if (!quinLive()) return;
    quinStartAudio();
    for (var i = 0; i < e.changedTouches.length; i++) {
      var f = e.changedTouches[i];
      if (t.first === null) {
        t.first = f.identifier; t.x = f.clientX; t.y = f.clientY;
        Module._web_button(0, 1);
      } else if (t.second === null) {
        t.second = f.identifier;
        Module._web_button(2, 1);
      }
    }
  }, false);
  on(c, 'touchmove', function(e) {
    e.preventDefault();
    if (!quinLive()) return;
    for (var i = 0; i < e.changedTouches.length; i++) {
      var f = e.changedTouches[i];
      if (f.identifier !== t.first) continue;
      var k = quinTouchSpeed() * dpr();
      var dx = (f.clientX - t.x) * k + t.rx, dy = (f.clientY - t.y) * k + t.ry;
      var ix = Math.trunc(dx), iy = Math.trunc(dy);
      t.rx = dx - ix; t.ry = dy - iy;  // the fractions carry to the next move
      t.x = f.clientX; t.y = f.clientY;
      if (ix || iy) Module._web_motion(ix, iy, c.width, c.height);
    }
  }, false);
  var lift = function(e) {
    e.preventDefault();
    for (var i = 0; i < e.changedTouches.length; i++) {
      var id = e.changedTouches[i].identifier;
      if (id === t.first) {
        t.first = null; t.rx = t.ry = 0;
        if (quinLive()) Module._web_button(0, 0);
      } else if (id === t.second) {
        t.second = null;
        if (quinLive()) Module._web_button(2, 0);
      }
    }
  };
  on(c, 'touchend', lift, false);
  on(c, 'touchcancel', lift, false);

  // the buttons a touch player has no key for
  var keys = document.querySelectorAll('#touchbar button[data-key]');
  for (var i = 0; i < keys.length; i++) {
    on(keys[i], 'click', function(e) {
      if (!quinLive()) return;
      quinStartAudio();
      quinKey(e.currentTarget.getAttribute('data-key'));
    });
  }
  var speed = document.getElementById('speed');
  if (speed) {
    speed.value = quinTouchSpeed();
    on(speed, 'input', function() {
      try { localStorage.setItem(QUINSPEEDKEY, String(speed.value)); } catch (e) { /* for this page only */ }
    });
  }

  // The on-screen keyboard for the name: a hidden field whose typing goes
  // the keys' way (web_text for characters, web_key for Enter, Backspace and
  // ESC). Its value stays one space, so that Backspace always has something
  // to delete and is seen.
  if (typed) {
    typed.value = ' ';
    on(typed, 'keydown', function(e) {
      e.stopPropagation();
      if (!quinLive()) return;
      if (e.key === 'Enter' || e.key === 'Backspace' || e.key === 'Escape') {
        e.preventDefault();
        quinKey(e.key);
        if (e.key !== 'Backspace') typed.blur();
      }
    });
    on(typed, 'beforeinput', function(e) {
      if (!quinLive()) return;
      if (e.inputType === 'insertText' && e.data) { e.preventDefault(); quinKey(e.data); }
      else if (e.inputType === 'deleteContentBackward') { e.preventDefault(); quinKey('Backspace'); }
      else if (e.inputType === 'insertLineBreak') { e.preventDefault(); quinKey('Enter'); typed.blur(); }
    });
    // what a keyboard composed without a cancellable beforeinput
    on(typed, 'input', function(e) {
      if (e.isComposing) return;
      var v = typed.value;
      typed.value = ' ';
      if (quinLive() && v.length > 1) ccall('web_text', 'number', ['string'], [v.slice(1)]);
    });
    on(typed, 'compositionend', function() {
      var v = typed.value;
      typed.value = ' ';
      if (quinLive() && v.length > 1) ccall('web_text', 'number', ['string'], [v.slice(1)]);
    });
    var open = function() { typed.value = ' '; typed.focus(); };
    document.getElementById('keyboard').addEventListener('click', open);
    document.getElementById('done').addEventListener('click', function() {
      if (quinLive()) quinKey('Enter');
      typed.blur();
    });
  }

  on(document, 'visibilitychange', function() { QUIN.visibility(document.hidden); });
  var fs = document.getElementById('fullscreen');
  if (fs) on(fs, 'click', quinFullscreen);
  var again = document.getElementById('again');
  if (again) on(again, 'click', quinAgain);
}

// On a touch device, once a game is over the name's keyboard is offered (the
// game-over screens end in the name entry when the score is high enough).
function quinWatchGame() {
  if (!document.body.classList.contains('touch')) return;
  var was = '0';
  var id = setInterval(function() {
    if (!quinLive()) { clearInterval(id); document.body.classList.remove('naming'); return; }
    var m = /(?:^|\n)gameover=(\d+)/.exec(UTF8ToString(Module._web_dump()));
    var over = m ? m[1] : '0';
    if (over !== was) {
      was = over;
      document.body.classList.toggle('naming', over !== '0');
      var typed = document.getElementById('typed');
      if (over !== '0' && typed) { typed.value = ' '; typed.focus(); }
    }
  }, 500);
}

// ---- what the page shows -------------------------------------------------------------
function quinShow(which, text) {
  quinCanvas.style.display = which === 'canvas' || which === 'ended' ? '' : 'none';
  if (window.quinPanel) window.quinPanel(which === 'canvas' ? '' : which, text);
}
Module.quinMode = function(mode) { if (mode === 0x13) quinShow('canvas'); };
// The program has ended: its last line where it failed, and a way on.
Module.quinEnded = function(code) {
  Module.quinExit = code;
  if (document.pointerLockElement) document.exitPointerLock();
  document.body.classList.remove('naming');
  // (a recorded session's word on where its replay is comes after the message: replays.js offers the file)
  var last = Module.quinLines.filter(function(l) { return l.trim() !== '' && !/: attach it to a report$/.test(l); }).pop() || '';
  if (code !== 0) {
    quinShow('message', last || 'The game stopped (exit code ' + code + ').');
    // the way on, under the message
    var e = document.getElementById('ended'), t = document.getElementById('endtext');
    if (t) t.textContent = 'The game stopped.';
    if (e) e.style.display = '';
  } else {
    quinShow('ended');
    var t2 = document.getElementById('endtext');
    if (t2) t2.textContent = 'The game has ended.';
    var b = document.getElementById('again');
    if (b) b.focus();
  }
  if (window.quinReplays) window.quinReplays.ended(Module, code);
};
// A program that ends before its backend has started (a replay refused): the same end.
Module.onExit = function(code) {
  if (QUIN.ended) return;
  QUIN.ended = true;
  Module.quinEnded(code);
};
// "Play again": a new run of the program from the files in memory, once
// the save folder is written.
function quinAgain() {
  var boot = window.quinBoot;
  if (!boot || !QUIN.ended) return;
  var note = document.getElementById('controls');
  if (note) note.textContent = '';
  quinSettled(function() { boot.run(); });
}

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
  quinShow('canvas');
  quinCanvas.focus();
  Module.quinReady = true;
  quinStartAudio();
  quinWatchGame();
  if (quinPage.raf) cancelAnimationFrame(quinPage.raf);
  quinPage.raf = 0;
  // a new size of the canvas (the window's, fullscreen, the touch bar's) is drawn at once
  if (quinPage.sized) quinPage.sized.disconnect();
  if (window.ResizeObserver) (quinPage.sized = new ResizeObserver(quinWantDraw)).observe(quinCanvas);
  else window.addEventListener('resize', quinWantDraw, {signal: quinPage.listeners.signal});
  quinWantDraw();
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
            persistent: quinPersist, runs: window.quinBoot ? window.quinBoot.runs : 0};
  },
  // the program's own picture (320 x 200), as the last frame drawn had it
  picture: function() { return quinSmallCtx ? quinSmallCtx.getImageData(0, 0, 320, 200) : null; },
  // where the picture goes on a w x h canvas: [x, y, w, h, whole multiple across, down]
  layout: function(w, h) {
    var l = Module._web_layout(w, h) >> 2;
    return [HEAP32[l], HEAP32[l + 1], HEAP32[l + 2], HEAP32[l + 3], HEAP32[l + 4], HEAP32[l + 5]];
  },
  // resolves once what was written to the save folder is in the browser's storage
  settled: function() { return new Promise(function(resolve) { quinSettled(resolve); }); },
});
