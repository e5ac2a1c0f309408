// The page's gamepads (emscripten --pre-js, after page.js): once the browser
// says a pad is connected, each animation frame hands every pad's buttons
// and axes as they are to the program (web_pad), whose one table for all
// backends maps them (platform/host/padmap.cpp); a slot emptied is said
// (web_padgone). With no pad there is no polling at all.
// (which slots had a pad is the page's, kept across runs: the browser says a
// pad's arrival once)
var quinPads = {raf: 0, had: quinPage.padsHad = quinPage.padsHad || []};
function quinPadPoll() {
  quinPads.raf = 0;
  var pads = navigator.getGamepads ? navigator.getGamepads() : [];
  var any = false;
  for (var p = 0; p < 4; p++) {
    var g = pads && pads[p];
    if (!g || !g.connected) {
      if (quinPads.had[p] && quinLive()) Module._web_padgone(p);
      quinPads.had[p] = false;
      continue;
    }
    any = true;
    quinPads.had[p] = true;
    if (!quinLive() || g.mapping !== 'standard') continue;
    for (var i = 0; i < g.buttons.length; i++) {
      var b = g.buttons[i];
      Module._web_pad(p, 0, i, b.pressed && !b.value ? 1 : b.value);
    }
    for (var k = 0; k < g.axes.length; k++) Module._web_pad(p, 1, k, g.axes[k]);
  }
  if (any && !QUIN.ended) quinPads.raf = requestAnimationFrame(quinPadPoll);
}
function quinPadWatch() {
  if (!quinPads.raf) quinPads.raf = requestAnimationFrame(quinPadPoll);
}
(Module.preRun = Module.preRun || []).push(function() {
  if (quinPage.padlisteners) quinPage.padlisteners.abort();
  var ac = quinPage.padlisteners = new AbortController();
  window.addEventListener('gamepadconnected', quinPadWatch, {signal: ac.signal});
  window.addEventListener('gamepaddisconnected', quinPadWatch, {signal: ac.signal});
  // pads an earlier run had (the browser says a pad's arrival once a page)
  if (quinPads.had.some(function(h) { return h; })) quinPadWatch();
});
