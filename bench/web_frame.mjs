// The drawn frame of the game's page in headless Chromium (software WebGL): for the raft at the start
// and for the dive, the time of one pass of the player's loop (the engine's frame and the GL calls),
// the same pass with the drawing waited for (a pixel read back), and the rate the page got its frames at.
// Usage: node bench/web_frame.mjs SITE_DIR [WIDTHxHEIGHT@SCALE ...]   (default 390x844@2, a phone)

import { gameStarted, openPage } from '../tests/web/page.mjs';

const [site, ...sizes] = process.argv.slice(2);
if (!site) {
  console.error('usage: node bench/web_frame.mjs SITE_DIR [WIDTHxHEIGHT@SCALE ...]');
  process.exit(2);
}

// Times each pass of the main loop for `seconds`; with `finish`, each pass waits for its drawing.
async function sample(page, seconds, finish) {
  return page.evaluate(async ({ seconds, finish }) => {
    const passes = [], starts = [];
    let begun = 0;
    Module.preMainLoop = () => {
      begun = performance.now();
      starts.push(begun);
    };
    const pixel = new Uint8Array(4);
    Module.postMainLoop = () => {
      // Reading a pixel back waits until the GPU process (here software) has drawn the frame.
      if (finish) Module.ctx.readPixels(0, 0, 1, 1, Module.ctx.RGBA, Module.ctx.UNSIGNED_BYTE, pixel);
      passes.push(performance.now() - begun);
    };
    await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    Module.preMainLoop = Module.postMainLoop = undefined;
    passes.sort((a, b) => a - b);
    const at = (q) => passes[Math.min(passes.length - 1, Math.floor(q * passes.length))];
    return { frames: passes.length, fps: (starts.length - 1) / ((starts.at(-1) - starts[0]) / 1000),
             median: at(0.5), p95: at(0.95) };
  }, { seconds, finish });
}

function line(view, what, s) {
  console.log(`${view.padEnd(22)} ${what.padEnd(16)} median ${s.median.toFixed(2).padStart(6)} ms  ` +
              `p95 ${s.p95.toFixed(2).padStart(6)} ms  ${s.fps.toFixed(1).padStart(5)} frames/s (${s.frames})`);
}

for (const size of sizes.length ? sizes : ['390x844@2']) {
  const match = /^(\d+)x(\d+)(?:@(\d+(?:\.\d+)?))?$/.exec(size);
  if (!match) {
    console.error(`web_frame: a size is WIDTHxHEIGHT@SCALE, like 390x844@2, not '${size}'`);
    process.exit(2);
  }
  const [width, height, scale] = [Number(match[1]), Number(match[2]), Number(match[3] || 1)];
  const { page, context, url, close } = await openPage(site, { width, height, scale });
  try {
    await page.goto(url);
    await gameStarted(page);
    await page.waitForTimeout(1500);
    const pixels = await page.evaluate(() => `${Module.canvas.width}x${Module.canvas.height}`);
    line(`raft ${pixels}`, 'loop pass', await sample(page, 4, false));
    line(`raft ${pixels}`, 'drawn (read back)', await sample(page, 4, true));
    // Into the sea, as a finger does; the dive settles before the second view.
    const touch = await context.newCDPSession(page);
    const finger = (type, x, y) =>
      touch.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
    await finger('touchStart', width / 2, height / 2);
    await page.waitForTimeout(50);
    await finger('touchMove', width / 2, height / 2 + height / 6);
    await page.waitForFunction(() => Module.raftGet('GameStateManager.currentUnderwaterState') === true, null, { timeout: 15000 });
    await finger('touchEnd');
    await page.waitForTimeout(5000);
    line(`dive ${pixels}`, 'loop pass', await sample(page, 4, false));
    line(`dive ${pixels}`, 'drawn (read back)', await sample(page, 4, true));
  } finally {
    await close();
  }
}
