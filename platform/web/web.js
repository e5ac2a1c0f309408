// The browser backend's JavaScript side (an emscripten library): the clock
// that stops while the tab is hidden, the sleep every wait ends in, the
// canvas, the sound's way to the page's sink, the end of the program. The page's own parts
// (listeners, storage, the hook) are in page.js.
mergeInto(LibraryManager.library, {
  $QUIN: {
    hiddenAt: null,    // page clock when the machine stopped (the tab hidden, the options open), null when it runs
    pausedMs: 0,       // time spent stopped so far
    holds: {},         // why it stands still: 'hidden', 'options' (page.js)
    parked: null,      // the sleep's wake-up, held while the tab is hidden
    frame: 0,          // where the newest RGBA screen is, 0 when drawn
    top: 200, end: 0,  // the rows of it not drawn yet
    moving: false,     // the slice under way gave a new picture
    resting: false,    // the sound has nothing to hear (webaudio.cpp)
    rested: false,     // and has had nothing for RESTMS: the audio context is stopped
    restTimer: 0,
    RESTMS: 1000,
    textframe: 0,      // the same for the text screen (640 x 400)
    text: false,       // the canvas shows the text screen (the credits)
    mode: 3,
    ended: false,
    audio: null,       // the sink (page.js): {ctx, path, target, post, queued, drops, peak, most, ran}
    pending: [],       // the mixer's frames since the last sleep, posted to the sink in one block
    pendingFrames: 0,
    woken: null,       // the sleep's wake-up, for the next animation frame
    due: 0,            // and the page clock it is due at
    guard: 0,          // the timer that wakes it where no animation frame comes
    GUARDMS: 100,
    wake: function() {
      var w = QUIN.woken;
      QUIN.woken = null;
      clearTimeout(QUIN.guard);
      if (w) w();
    },
    // (a picture the slice gave is drawn in the same frame: page.js)
    frameWake: function() {
      if (!QUIN.woken) return;
      if (performance.now() + 8 < QUIN.due) return requestAnimationFrame(QUIN.frameWake);
      QUIN.wake();
      if (Module.quinDrawNow) Module.quinDrawNow();
    },
    // The audio context runs unless the machine stands still (held) or the
    // sound has rested a while (once it has run at all); started again as
    // soon as either ends.
    audioRun: function() {
      var a = QUIN.audio;
      if (!a || QUIN.ended) return;
      var run = QUIN.hiddenAt === null && !(QUIN.rested && a.ran);
      var p = run ? a.ctx.resume() : a.ctx.suspend();
      if (p && p.catch) p.catch(function() {});
    },
    flush: function() {
      var a = QUIN.audio, n = QUIN.pendingFrames;
      if (!n) return;
      var f = new Float32Array(n * 2), at = 0;
      QUIN.pending.forEach(function(p) { f.set(p, at); at += p.length; });
      QUIN.pending = [];
      QUIN.pendingFrames = 0;
      if (a) a.post(f);
    },
    clock: function() {
      var t = QUIN.hiddenAt !== null ? QUIN.hiddenAt : performance.now();
      return t - QUIN.pausedMs;
    },
    // The tab is hidden: the machine's clock stops and the program sleeps
    // until it is shown again; the sound pauses with it.
    visibility: function(hidden) { QUIN.hold('hidden', hidden); },
    // The same for any reason the page has (the options panel open): the
    // machine goes on once none holds it.
    hold: function(why, on) {
      if (on) QUIN.holds[why] = true;
      else delete QUIN.holds[why];
      var held = Object.keys(QUIN.holds).length > 0;
      if (held && QUIN.hiddenAt === null) {
        QUIN.hiddenAt = performance.now();
        QUIN.audioRun();
      } else if (!held && QUIN.hiddenAt !== null) {
        QUIN.pausedMs += performance.now() - QUIN.hiddenAt;
        QUIN.hiddenAt = null;
        QUIN.audioRun();
        var wake = QUIN.parked;
        QUIN.parked = null;
        if (wake) wake();
      }
    },
  },

  web_clock__deps: ['$QUIN'],
  web_clock: function() { return QUIN.clock(); },

  // While the picture moves (the slice that ends gave a new one) the machine
  // sleeps until the browser's next animation frame at which it is due
  // (within a frame's half), so that it runs once a frame, in the frame's own
  // task, and its picture is drawn in that frame; a timer wakes it where no
  // animation frame comes (a window the browser does not draw) GUARDMS after
  // it is due. While the picture stands still it sleeps on a timer to the
  // moment it is due, and asks for no frame: the browser then draws none. The
  // sound made since the last sleep goes to the sink as one block.
  web_sleep__deps: ['$QUIN', '$Asyncify'],
  web_sleep: function(ms) {
    QUIN.flush();
    var moving = QUIN.moving;
    QUIN.moving = false;
    return Asyncify.handleSleep(function(wake) {
      if (QUIN.hiddenAt !== null) { QUIN.parked = wake; return; }
      QUIN.woken = wake;
      QUIN.due = performance.now() + ms;
      if (!moving) { QUIN.guard = setTimeout(QUIN.wake, ms); return; }
      QUIN.guard = setTimeout(QUIN.wake, ms + QUIN.GUARDMS);
      requestAnimationFrame(QUIN.frameWake);
    });
  },

  // The sleep under way ends at the browser's next turn (never inside the
  // call that asked: the program is not to be rewound from within itself).
  web_rouse__deps: ['$QUIN'],
  web_rouse: function() {
    var w = QUIN.woken;
    if (!w) return;
    QUIN.woken = null;
    clearTimeout(QUIN.guard);
    setTimeout(w, 0);
  },

  web_replay_said__deps: ['$QUIN'],
  web_replay_said: function(speed, paused, ended) {
    if (Module.quinReplaySaid) Module.quinReplaySaid(speed, !!paused, !!ended);
  },

  web_frame__deps: ['$QUIN'],
  web_frame: function(rgba, top, end) {
    QUIN.frame = rgba;
    QUIN.top = Math.min(QUIN.top, top);
    QUIN.end = Math.max(QUIN.end, end);
    QUIN.moving = true;
    if (Module.quinWantDraw) Module.quinWantDraw();
  },

  web_mode__deps: ['$QUIN'],
  web_textframe__deps: ['$QUIN'],
  web_textframe: function(rgba) {
    QUIN.textframe = rgba;
    QUIN.text = true;
    QUIN.moving = true;
    if (Module.quinWantDraw) Module.quinWantDraw();
  },

  web_mode: function(mode) {
    QUIN.mode = mode;
    if (mode === 0x13) QUIN.text = false;
    if (Module.quinMode) Module.quinMode(mode);
  },

  web_audio_post__deps: ['$QUIN'],
  web_audio_post: function(ptr, frames) {
    var a = QUIN.audio;
    if (!a) return;
    var s = HEAP16.subarray(ptr >> 1, (ptr >> 1) + frames * 2);
    var f = new Float32Array(frames * 2);
    for (var i = 0; i < f.length; i++) f[i] = s[i] / 32768;
    QUIN.pending.push(f);
    QUIN.pendingFrames += frames;
  },

  // A rest that lasts RESTMS stops the audio context; the sound's return
  // starts it again (what it makes meanwhile is dropped, as for a context not
  // yet running).
  web_audio_rest__deps: ['$QUIN'],
  web_audio_rest: function(rest) {
    QUIN.resting = !!rest;
    clearTimeout(QUIN.restTimer);
    if (rest) {
      QUIN.restTimer = setTimeout(function() {
        QUIN.rested = true;
        QUIN.audioRun();
      }, QUIN.RESTMS);
    } else if (QUIN.rested) {
      QUIN.rested = false;
      QUIN.audioRun();
    }
  },

  web_audio_state__deps: ['$QUIN'],
  web_audio_state: function(fill, drops, target) {
    var a = QUIN.audio;
    if (!a || !a.live || a.ctx.state !== 'running' || QUIN.hiddenAt !== null || QUIN.rested) return 0;
    var q = a.queued() + QUIN.pendingFrames;  // what waits for the sleep is on its way too
    HEAP32[fill >> 2] = q;
    HEAP32[drops >> 2] = a.drops;
    HEAP32[target >> 2] = a.target;
    if (q > a.most) a.most = q;
    return 1;
  },

  web_ended__deps: ['$QUIN', '$Asyncify'],
  web_ended: function(code) {
    QUIN.ended = true;
    clearTimeout(QUIN.restTimer);
    QUIN.pending = [];
    QUIN.pendingFrames = 0;
    if (QUIN.audio) QUIN.audio.ctx.close();
    if (Module.quinEnded) Module.quinEnded(code);
    // the program stays where it stopped, as a DOS program that has exited
    return Asyncify.handleSleep(function() {});
  },
});
