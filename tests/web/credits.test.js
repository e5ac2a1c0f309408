// The quit in the page, as the player of 1995 saw it: 'q' on the title puts
// the credits on the canvas in the 80 x 25 text mode while the farewell tune
// plays out; the program ends when the tune has ended, or at the first key
// or click, at the tick it came; the end panel ("Play again") comes then,
// the credits still on the canvas. In a real browser (Debian's chromium,
// headless, driven by playwright-core).
//
//   NODE_PATH=<playwright-core's folder> node tests/web/credits.test.js
'use strict';
const kit = require('./pagekit');

const check = kit.checker('credits');

// Pixels of the canvas in the text mode's grey (AAh, a little either way for
// the smooth scaling), and lit at all.
const canvasgrey = (page) => page.evaluate(() => {
  const c = document.getElementById('screen');
  if (!c.width || c.style.display === 'none') return { grey: 0, lit: 0, all: 1 };
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let grey = 0, lit = 0;
  for (let i = 0; i < d.length; i += 4) {
    const [r, g, b] = [d[i], d[i + 1], d[i + 2]];
    if (r | g | b) lit++;
    if (Math.abs(r - 170) < 20 && Math.abs(g - 170) < 20 && Math.abs(b - 170) < 20) grey++;
  }
  return { grey, lit, all: d.length / 4 };
});
const credited = async (page) => {
  const g = await canvasgrey(page);
  return g.grey > 2000 && g.lit < g.all / 4 ? g : null;
};
const ended = (page) => page.evaluate(() => window.quintrel.status().ended);

// 'q' on the title; then end(page) once the credits are on the canvas.
// The ticks from the credits seen to the end, and what the page showed.
async function quit(context, url, ref, end) {
  const page = await kit.totitle(context, url, ref);
  if (!page) return null;
  try {
    await page.keyboard.press('q');
    const seen = await kit.until(() => credited(page), 20000);
    const playing = seen && !await ended(page);
    const from = await kit.tick(page);
    if (end) await end(page);
    const over = await kit.until(() => ended(page), 20000);
    const ticks = (await kit.tick(page)) - from;
    const panel = await page.evaluate(() => document.getElementById('ended').style.display !== 'none');
    const still = await credited(page);
    return { seen: !!seen, playing, over: !!over, ticks, panel, still: !!still };
  } finally {
    await page.close();
  }
}

async function main() {
  const ref = kit.titleshot();
  await kit.served(async (browser, url) => {
    const context = await browser.newContext({ viewport: { width: 960, height: 760 } });
    const tune = await quit(context, url, ref, null);
    check(tune && tune.seen && tune.playing,
          'the quit puts the credits on the canvas in text mode while the tune plays');
    check(tune && tune.over && tune.ticks > 600,
          `the program ends with the tune (${tune ? tune.ticks : 0} ticks after the credits)`);
    check(tune && tune.panel && tune.still, 'the end panel comes with the credits still on the canvas');
    const ends = {
      'a key': (page) => page.keyboard.press('Space'),
      'a click': async (page) => {
        const box = await page.locator('#screen').boundingBox();
        await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      },
    };
    for (const [name, end] of Object.entries(ends)) {
      const o = await quit(context, url, ref, end);
      check(o && o.seen && o.over && tune && o.ticks < tune.ticks && o.panel && o.still,
            `${name} on the credits ends the program before the tune (${o ? o.ticks : '-'} ticks after them)`);
    }
  });
  if (check.failures) process.exit(1);
}

main().catch((e) => {
  console.log(`web credits: FAILED (${e.message})`);
  process.exit(1);
});
