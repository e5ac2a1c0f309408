// The page's sound sink (platform/web/page.js: quinSink and its ring
// quinRing), on a made-up clock: the sink is live only from the device's
// first call and while the audio context's clock moves, so that a context
// said to be running whose device stands (a PulseAudio stream that has not
// started yet after a resume) gets no sound to pile up into the ring's
// overflows, while a device that takes its blocks in bursts stays live.
//   node tests/web/sink.test.js
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const src = fs.readFileSync(path.join(__dirname, '../../platform/web/page.js'), 'utf8');
let failures = 0;
function check(ok, what) {
  console.log(`web sink ${what}: ${ok ? 'ok' : 'FAILED'}`);
  if (!ok) failures++;
}

// The page's own text of a top-level function or variable.
function part(re) {
  const m = re.exec(src);
  if (!m) throw new Error(`page.js has no ${re}`);
  return m[0];
}
const parts = [/^var QUINRATE = .*$/m, /^var QUINRINGMS = .*$/m, /^var QUINQUANTUM = .*$/m, /^var QUINSTALLMS = .*$/m,
               /^function quinRing\(cap\) \{[\s\S]*?\n\}$/m, /^function quinSink\([^)]*\) \{[\s\S]*?\n\}$/m].map(part);

// A sink with the worklet's ring, in a context of its own: the wall clock
// (now, ms) and the audio context's frame are set by the test.
function sink() {
  const env = { now: 0, frame: 0 };
  const box = { performance: { now: () => env.now } };
  vm.createContext(box);
  vm.runInContext(parts.join('\n') + '\nvar QUINCONST = {rate: QUINRATE, quantum: QUINQUANTUM, stall: QUINSTALLMS};', box);
  const ctx = { get currentTime() { return env.frame / box.QUINCONST.rate; } };
  const a = vm.runInContext('quinSink', box)(ctx, 'worklet', box.QUINCONST.quantum);
  const ring = vm.runInContext('quinRing', box)(a.cap);
  return { env, a, ring, rate: box.QUINCONST.rate, stall: box.QUINCONST.stall };
}

// The machine posts a slice's sound (at 60 slices a second) whenever the sink
// is live; the device, in each of its runs [from, to) (ms), takes burst frames
// every burst / rate seconds, as quanta, and the context's clock moves with
// it. Over ms of wall clock: the ring's overflows, the frames it played, and
// the sound sent while the device stood.
function play({ runs, burst, ms }) {
  const s = sink(), { env, a, ring, rate } = s, q = 128;
  const L = new Float32Array(q), R = new Float32Array(q);
  let nextSlice = 0, nextBurst = runs[0][0], owed = 0, played = 0, idle = 0;
  for (env.now = 0; env.now < ms; env.now += 1) {
    const run = runs.find(([from, to]) => env.now >= from && env.now < to);
    if (!run) nextBurst = env.now + 1;
    // (the device's last call of a run stands for the next stall: it has not stopped yet)
    const standing = !runs.some(([from, to]) => env.now >= from && env.now < to + s.stall);
    if (run && env.now >= nextBurst) {
      for (let n = 0; n < burst; n += q) {
        ring.take(L, R);
        a.heard();
        env.frame += q;
        played += q;
      }
      nextBurst += (burst * 1000) / rate;
    }
    if (env.now >= nextSlice) {
      owed += rate / 60;
      const n = Math.floor(owed);
      owed -= n;
      if (a.live) {
        if (standing) idle += n;
        ring.push(new Float32Array(2 * n).fill(0.25));
      }
      nextSlice += 1000 / 60;
    }
  }
  return { drops: ring.drops, played, idle, received: ring.received };
}

// smooth or bursty devices, one that starts late, one that stands 1.25 s
// after half a second (a context suspended and resumed, its device not yet
// started again), as chromium's into a PulseAudio server
const cases = [
  ['a smooth device (a quantum at a time)', { runs: [[0, 5000]], burst: 128 }],
  ['a device in 23 ms bursts', { runs: [[0, 5000]], burst: 1024 }],
  ['a device in 35 ms bursts', { runs: [[0, 5000]], burst: 1536 }],
  ['a device that starts 1.25 s late, in 23 ms bursts', { runs: [[1250, 5000]], burst: 1024 }],
  ['a device that stands 1.25 s after 0.5 s, in 23 ms bursts', { runs: [[0, 500], [1750, 5000]], burst: 1024 }],
];
for (const [name, c] of cases) {
  const r = play({ ms: 5000, ...c });
  // (what a stall lets in before it is seen may overflow: one stall's sound at most)
  const probe = sink(), drop = probe.a.cap - (probe.a.cap >> 1);
  const most = (c.runs.length - 1) * Math.ceil((probe.stall * probe.rate) / 1000 / drop);
  check(r.drops <= most && r.received > 0 && r.played > 0,
        `${name}: ${most ? `at most ${most} overflows` : 'no overflow'} (${r.drops}), sound played`);
  check(r.idle === 0, `${name}: no sound sent while the device stands (${r.idle} frames)`);
}

// live only from the device's first call, and while the clock moves
{
  const { env, a, stall } = sink();
  const steps = [];
  steps.push(['before the first call', a.live === false]);
  a.heard();
  env.frame += 128;
  steps.push(['at the first call', a.live === true]);
  env.now += stall - 1;
  steps.push([`the clock standing ${stall - 1} ms`, a.live === true]);
  env.now += 1;
  steps.push([`the clock standing ${stall} ms`, a.live === false]);
  env.now += 5000;
  steps.push(['the clock standing 5 s', a.live === false]);
  env.frame += 1024;
  steps.push(['the clock moving again', a.live === true]);
  for (const [what, ok] of steps) check(ok, `live ${what}`);
}

if (failures) {
  console.log(`web sink: ${failures} FAILED`);
  process.exit(1);
}
