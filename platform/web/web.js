// The browser backend's JavaScript side (an emscripten library): the clock
// that stops while the tab is hidden, the sleep every wait ends in, the
// canvas, the sound's way to the page's sink, the end of the program. The page's own parts
// (listeners, storage, the hook) are in page.js.
mergeInto(LibraryManager.library, {
  $QUIN: {
    hiddenAt: null,    // page clock when the tab was hidden, null when shown
    pausedMs: 0,       // time spent hidden so far
    parked: null,      // the sleep's wake-up, held while the tab is hidden
    napping: null,     // the sleep under way: {timer, wake}, for web_rouse
    frame: 0,          // where the newest RGBA screen is, 0 when drawn
    mode: 3,
    ended: false,
    audio: null,       // the sink (page.js): {ctx, path, target, post, queued, drops, peak, most}
    clock: function() {
      var t = QUIN.hiddenAt !== null ? QUIN.hiddenAt : performance.now();
      return t - QUIN.pausedMs;
    },
    // The tab is hidden: the machine's clock stops and the program sleeps
    // until it is shown again; the sound pauses with it.
    visibility: function(hidden) {
      if (hidden && QUIN.hiddenAt === null) {
        QUIN.hiddenAt = performance.now();
        if (QUIN.audio) QUIN.audio.ctx.suspend();
      } else if (!hidden && QUIN.hiddenAt !== null) {
        QUIN.pausedMs += performance.now() - QUIN.hiddenAt;
        QUIN.hiddenAt = null;
        if (QUIN.audio) QUIN.audio.ctx.resume();
        var wake = QUIN.parked;
        QUIN.parked = null;
        if (wake) wake();
      }
    },
  },

  web_clock__deps: ['$QUIN'],
  web_clock: function() { return QUIN.clock(); },

  web_sleep__deps: ['$QUIN', '$Asyncify'],
  web_sleep: function(ms) {
    return Asyncify.handleSleep(function(wake) {
      if (QUIN.hiddenAt !== null) { QUIN.parked = wake; return; }
      var nap = QUIN.napping = {wake: wake, timer: setTimeout(function() {
        if (QUIN.napping === nap) QUIN.napping = null;
        wake();
      }, ms)};
    });
  },

  // The sleep under way ends at the browser's next turn (never inside the
  // call that asked: the program is not to be rewound from within itself).
  web_rouse__deps: ['$QUIN'],
  web_rouse: function() {
    var nap = QUIN.napping;
    if (!nap) return;
    QUIN.napping = null;
    clearTimeout(nap.timer);
    setTimeout(nap.wake, 0);
  },

  web_replay_said__deps: ['$QUIN'],
  web_replay_said: function(speed, paused, ended) {
    if (Module.quinReplaySaid) Module.quinReplaySaid(speed, !!paused, !!ended);
  },

  web_frame__deps: ['$QUIN'],
  web_frame: function(rgba) { QUIN.frame = rgba; },

  web_mode__deps: ['$QUIN'],
  web_mode: function(mode) {
    QUIN.mode = mode;
    if (Module.quinMode) Module.quinMode(mode);
  },

  web_audio_post__deps: ['$QUIN'],
  web_audio_post: function(ptr, frames) {
    var a = QUIN.audio;
    if (!a) return;
    var s = HEAP16.subarray(ptr >> 1, (ptr >> 1) + frames * 2);
    var f = new Float32Array(frames * 2);
    for (var i = 0; i < f.length; i++) f[i] = s[i] / 32768;
    a.post(f);
  },

  web_audio_state__deps: ['$QUIN'],
  web_audio_state: function(fill, drops, target) {
    var a = QUIN.audio;
    if (!a || !a.live || a.ctx.state !== 'running' || QUIN.hiddenAt !== null) return 0;
    var q = a.queued();
    HEAP32[fill >> 2] = q;
    HEAP32[drops >> 2] = a.drops;
    HEAP32[target >> 2] = a.target;
    if (q > a.most) a.most = q;
    return 1;
  },

  web_ended__deps: ['$QUIN', '$Asyncify'],
  web_ended: function(code) {
    QUIN.ended = true;
    if (QUIN.audio) QUIN.audio.ctx.close();
    if (Module.quinEnded) Module.quinEnded(code);
    // the program stays where it stopped, as a DOS program that has exited
    return Asyncify.handleSleep(function() {});
  },
});
