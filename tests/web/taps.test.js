// Clicks and taps as short as they come, on the page in a real browser
// (Debian's chromium, headless, driven by playwright-core): a press and its
// release sent at once on the title screen start a game every time, with
// the mouse and with a finger. The game looks at the buttons only now and
// then (the title every 25 to 75 ms), so the page holds a release until the
// program has read the press.
//
//   NODE_PATH=<playwright-core's folder> node tests/web/taps.test.js
'use strict';
const kit = require('./pagekit');

const TRIALS = 10;
const check = kit.checker('taps');

// One trial: a fresh page to the title, then press(page, box) there; whether
// a game began (turns played) two seconds of the game's time later.
async function trial(context, url, ref, press) {
  const page = await kit.totitle(context, url, ref, !!press.touch);
  if (!page) return false;
  try {
    const box = await page.locator('#screen').boundingBox();
    await press(page, box);
    await kit.after(page, await kit.tick(page), 400);
    return Number((await kit.dump(page)).turns) > 0;
  } finally {
    await page.close();
  }
}

async function main() {
  const ref = kit.titleshot();
  await kit.served(async (browser, url) => {
    // the mouse: a press and a release with nothing between
    const desk = await browser.newContext({ viewport: { width: 960, height: 760 } });
    const click = async (page, box) => {
      await page.mouse.move(box.x + box.width / 2, box.y + box.height * 0.8);
      await page.mouse.down();
      await page.mouse.up();
    };
    let games = 0;
    for (let k = 0; k < TRIALS; k++) games += await trial(desk, url, ref, click) ? 1 : 0;
    check(games === TRIALS, `a 0 ms click on the title starts a game (${games} of ${TRIALS})`);
    await desk.close();
    // a finger: touchstart and touchend with nothing between
    const phone = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
    const tap = async (page, box) => {
      const cdp = await page.context().newCDPSession(page);
      const at = { x: box.x + box.width / 2, y: box.y + box.height / 2, id: 0, radiusX: 4, radiusY: 4, force: 1 };
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [at] });
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    };
    tap.touch = true;
    games = 0;
    for (let k = 0; k < TRIALS; k++) games += await trial(phone, url, ref, tap) ? 1 : 0;
    check(games === TRIALS, `a 0 ms tap on the title starts a game (${games} of ${TRIALS})`);
    await phone.close();
  });
  if (check.failures) process.exit(1);
}

main().catch((e) => {
  console.log(`web taps: FAILED (${e.message})`);
  process.exit(1);
});
