// The page's options panel: the gear beside Fullscreen opens it over the
// picture. It lists the program's own settings (the table the window's
// options screen and the settings file go by, read through web_settings) that
// a page has a use for, and the page's touch speed; each change is applied
// at once (web_setting) and kept in the browser's storage, which the next run
// reads as its settings file (page.js). While it is open the machine stands
// still and the game hears no key or click. Loaded once by index.html, before
// the program: window.quinOptions.
'use strict';
(function() {
  var KEY = 'quintrel.settings';     // {name: value} of the program's settings
  var TOUCHKEY = 'quintrel.touchspeed';  // page.js's own (a finger's speed)
  // what the page shows, in this order, where the program has it
  var SHOWN = ['scaling', 'aspect', 'palette', 'volume', 'mouse_speed', 'fire_button', 'nuke_button'];
  var LABELS = {scaling: 'Scaling', aspect: 'Aspect', palette: 'Palette', volume: 'Volume',
                mouse_speed: 'Pointer speed', fire_button: 'Fire button', nuke_button: 'Nuke button'};

  var stored = function() {
    try {
      var o = JSON.parse(localStorage.getItem(KEY) || '{}');
      return o && typeof o === 'object' ? o : {};
    } catch (e) { return {}; }
  };
  var keep = function(name, value) {
    var o = stored();
    o[name] = value;
    try { localStorage.setItem(KEY, JSON.stringify(o)); } catch (e) { /* for this page only */ }
  };
  // The program's settings now: [{name, value, steps}].
  var current = function() {
    var M = window.Module;
    if (!M || !M.quinReady || !M._web_settings) return [];
    return M.UTF8ToString(M._web_settings()).split('\n').filter(Boolean).map(function(l) {
      var p = l.split(' ');
      return {name: p[0], value: p[1], steps: p[2] || ''};
    });
  };
  var set = function(name, value) {
    var M = window.Module;
    if (!M || !M.quinReady) return false;
    if (!M.ccall('web_setting', 'number', ['string', 'string'], [name, String(value)])) return false;
    keep(name, String(value));
    if (M.quinRedraw) M.quinRedraw();
    return true;
  };

  var css = '#options { position: fixed; inset: 0; z-index: 10; display: flex; align-items: center;' +
    ' justify-content: center; background: rgba(0, 0, 0, .45); }' +
    '#options[hidden] { display: none; }' +
    '#options form { min-width: 18em; padding: .8em 1.2em; color: #eee; background: #3c4150;' +
    ' border: 2px solid; border-color: #b8bccc #888c9f #888c9f #b8bccc; font: 14px/1.4 monospace; }' +
    '#options h2 { margin: 0 0 .5em; font-size: 1.1em; text-align: center; color: #ff6140; letter-spacing: .1em; }' +
    '#options label { display: flex; justify-content: space-between; gap: 1em; margin: .35em 0; }' +
    '#options output { display: inline-block; min-width: 2.5em; text-align: right; }' +
    '#options .done { display: block; margin: .6em auto 0; }';

  var box = null;
  var build = function() {
    if (!box) {
      var st = document.createElement('style');
      st.textContent = css;
      document.head.appendChild(st);
      box = document.createElement('div');
      box.id = 'options';
      box.hidden = true;
      box.tabIndex = -1;
      // the panel's keys are its own: none reaches the game's listener on the window
      box.addEventListener('keydown', function(e) {
        e.stopPropagation();
        if (e.key === 'Escape') { e.preventDefault(); close(); }
      });
      box.addEventListener('mousedown', function(e) { if (e.target === box) { e.preventDefault(); box.focus(); } });
      document.body.appendChild(box);
    }
    var form = document.createElement('form');
    form.addEventListener('submit', function(e) { e.preventDefault(); close(); });
    var h = document.createElement('h2');
    h.textContent = 'OPTIONS';
    form.appendChild(h);
    var have = {};
    current().forEach(function(s) { have[s.name] = s; });
    var row = function(name, label, control, out) {
      var l = document.createElement('label');
      var t = document.createElement('span');
      t.textContent = label;
      l.appendChild(t);
      var right = document.createElement('span');
      right.appendChild(control);
      if (out) right.appendChild(out);
      l.appendChild(right);
      control.name = name;
      form.appendChild(l);
    };
    var range = function(name, label, lo, hi, by, value, change) {
      var r = document.createElement('input');
      r.type = 'range';
      r.min = lo; r.max = hi; r.step = by; r.value = value;
      var o = document.createElement('output');
      o.textContent = value;
      r.addEventListener('input', function() { if (change(r.value)) o.textContent = r.value; });
      row(name, label, r, o);
    };
    SHOWN.forEach(function(name) {
      var s = have[name];
      if (!s) return;
      var m = /^([\d.]+)\.\.([\d.]+)\/([\d.]+)$/.exec(s.steps);
      if (m) return range(name, LABELS[name], m[1], m[2], m[3], s.value, function(v) { return set(name, v); });
      var sel = document.createElement('select');
      s.steps.split('|').forEach(function(v) {
        var o = document.createElement('option');
        o.value = o.textContent = v;
        sel.appendChild(o);
      });
      sel.value = s.value;
      sel.addEventListener('change', function() { if (!set(name, sel.value)) sel.value = s.value; });
      row(name, LABELS[name], sel);
    });
    var touch = 2;
    try { touch = Number(localStorage.getItem(TOUCHKEY)) || 2; } catch (e) { /* the default */ }
    range('touch_speed', 'Touch speed', 0.5, 6, 0.25, touch, function(v) {
      try { localStorage.setItem(TOUCHKEY, String(v)); } catch (e) { /* for this page only */ }
      var bar = document.getElementById('speed');
      if (bar) bar.value = v;
      return true;
    });
    var done = document.createElement('button');
    done.type = 'submit';
    done.className = 'done';
    done.textContent = 'Done';
    form.appendChild(done);
    box.textContent = '';
    box.appendChild(form);
  };

  var open = function() {
    var M = window.Module;
    if (!M || !M.quinReady || (box && !box.hidden)) return;
    if (document.pointerLockElement) document.exitPointerLock();
    build();
    box.hidden = false;
    if (M.quinHold) M.quinHold(true);
    var first = box.querySelector('select, input');
    (first || box).focus();
  };
  var close = function() {
    if (!box || box.hidden) return;
    box.hidden = true;
    var M = window.Module;
    if (M && M.quinHold) M.quinHold(false);
    var c = document.getElementById('screen');
    if (c) c.focus();
  };

  window.quinOptions = Object.freeze({
    // the stored settings as a settings file, for the run about to start
    file: function() {
      var o = stored(), t = '';
      Object.keys(o).forEach(function(k) {
        if (/^[a-z_]+$/.test(k) && /^[\w.:-]+$/.test(String(o[k]))) t += k + ' = ' + o[k] + '\n';
      });
      return t;
    },
    open: open,
    close: close,
    isOpen: function() { return !!box && !box.hidden; },
  });
  var wire = function() {
    var gear = document.getElementById('gear');
    if (gear) gear.addEventListener('click', function() { if (box && !box.hidden) close(); else open(); });
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', wire);
  else wire();
})();
