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
    textframe: 0,      // the same for the text screen (640 x 400)
    text: false,       // the canvas shows the text screen (the credits)
    mode: 3,
    ended: false,
    audio: null,       // the sink (page.js): {ctx, path, target, post, queued, drops, peak, most}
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
        if (QUIN.audio) QUIN.audio.ctx.suspend();
      } else if (!held && QUIN.hiddenAt !== null) {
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
      if (QUIN.hiddenAt !== null) QUIN.parked = wake;
      else setTimeout(wake, ms);
    });
  },

  web_frame__deps: ['$QUIN'],
  web_frame: function(rgba) { QUIN.frame = rgba; },

  web_mode__deps: ['$QUIN'],
  web_textframe__deps: ['$QUIN'],
  web_textframe: function(rgba) { QUIN.textframe = rgba; QUIN.text = true; },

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
