// The game's page in a real browser: headless Chromium (the machine's own) loads build/web/site from
// a local server, a finger drags the character off the raft into the sea, steers the submarine to
// the first fish and back up, and the raft's new stage must still be there after a reload.
// Usage: node browser_test.mjs SITE_DIR OUT_DIR   (RAFT_CHROMIUM names another browser binary)

import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { gameStarted, openPage } from './page.mjs';

const [site, out] = process.argv.slice(2);
if (!site || !out) {
  console.error('usage: node browser_test.mjs SITE_DIR OUT_DIR');
  process.exit(2);
}
await mkdir(out, { recursive: true });

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}

const width = 360, height = 640;
const { page, context, url, close } = await openPage(site, { width, height });
// The engine's log comes as console errors, each line led by its level.
const errors = [], log = [];
page.on('pageerror', (error) => errors.push(error.message));
page.on('console', (message) => {
  const text = message.text();
  log.push(text);
  if (message.type() === 'error' && !/^\[(info|warning)\]/.test(text)) errors.push(text);
  if (process.env.RAFT_WEB_VERBOSE) console.log(`page: ${text}`);
});
const touch = await context.newCDPSession(page);

const get = (address) => page.evaluate((a) => Module.raftGet(a), address);
async function waitFor(what, test, seconds) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    if (await test()) return true;
    await page.waitForTimeout(100);
  }
  return false;
}
const started = () => gameStarted(page).catch(() => false);
// The fingers on the screen after the event: `others` are further fingers, down or moving with the first.
const finger = (type, x, y, others = []) =>
  touch.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }, ...others] });

try {
  await page.goto(url);
  check(await started(), 'the page loads and the game starts');
  const loading = await page.evaluate(() => getComputedStyle(document.getElementById('loading')).display);
  check(loading === 'none', 'the loading screen is gone once the game runs');
  const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  check(canvas[0] === width && canvas[1] === height, `the canvas fills the screen (${canvas})`);
  const before = await get('/Player.position');
  // Headless Chromium lets any page play; a phone's browser suspends the sound until a touch ends.
  const audio = () => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);

  // Off the raft towards the sea: down the screen from its middle, held until the entry. A second
  // finger comes down and drags the other way meanwhile: only the first one steers.
  const cx = width / 2, cy = height / 2, reach = height / 6;
  await finger('touchStart', cx, cy);
  await page.waitForTimeout(50);
  await finger('touchStart', cx, cy, [{ x: cx, y: cy - reach, id: 2 }]);
  await finger('touchMove', cx, cy + reach, [{ x: cx, y: cy - 2 * reach, id: 2 }]);
  await page.waitForTimeout(200);
  await finger('touchMove', cx, cy + reach);
  const dived = await waitFor('underwater', async () => (await get('GameStateManager.currentUnderwaterState')) === true, 10);
  const after = await get('/Player.position');
  await finger('touchEnd');
  check(Math.hypot(after[0] - before[0], after[2] - before[2]) > 0.5, `the character walked (${before} -> ${after})`);
  check(dived, 'the game state became underwater, a second finger notwithstanding');
  check((await audio()) === 'running', 'sound once the first touch ended');
  await page.screenshot({ path: path.join(out, 'underwater.png') });

  // The submarine steers the way the finger points from where it went down: towards the first fish.
  await waitFor('the dive', async () => (await get('/Submarine/ReturnDetector.active')) === false, 10);
  await page.waitForTimeout(2500);
  await finger('touchStart', cx, cy);
  const caught = await waitFor('the catch', async () => {
    const fish = await get('/Sea/Layers/Layer0/Fish/#0.position');
    const sub = await get('/Submarine.position');
    if (!fish.error && !sub.error) {
      const dx = fish[0] - sub[0], dy = fish[1] - sub[1], d = Math.hypot(dx, dy) || 1;
      await finger('touchMove', cx + (reach * dx) / d, cy - (reach * dy) / d);
    }
    return (await get('MainManager.currentCaughtFish')) >= 1;
  }, 30);
  check(caught, 'the submarine caught the first fish');
  await finger('touchMove', cx, cy - reach);
  const back = await waitFor('the raft', async () => (await get('/Player.active')) === true, 30);
  await finger('touchEnd');
  check(back, 'the character is back on the raft');
  const stage = await waitFor('the new stage', async () => (await get('OnboardingManager.lvlOfUnlock')) === 1, 10);
  check(stage, 'the raft grew to its next stage');
  // The save is made every few seconds, then copied to the browser's store.
  await page.waitForTimeout(4000);
  await waitFor('the copy', () => page.evaluate(() => !Module.syncing), 10);

  const logged = log.length;
  await page.reload();
  check(await started(), 'the page loads again');
  await page.waitForTimeout(1000);
  check((await get('OnboardingManager.lvlOfUnlock')) === 1, 'the reloaded game has the saved stage');
  check((await get('/Raft/Part1.active')) === true, 'the reloaded raft shows its second part');
  // A hidden page (a phone's browser going to the background) pauses; back, a tap plays on.
  const visibility = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await visibility(true);
  check((await get('/Hud/Paused.active')) === true, 'a hidden page pauses the game');
  await visibility(false);
  await page.evaluate(() => Module.SDL2.audioContext.suspend());
  await page.waitForTimeout(300);
  await finger('touchStart', cx, cy);
  await page.waitForTimeout(100);
  await finger('touchEnd');
  check(await waitFor('play on', async () => (await get('/Hud/Paused.active')) === false, 3), 'a tap plays on');
  check((await audio()) === 'running', 'the tap also starts the sound again');

  // The reload ended the first session as a quit does, written as the page went.
  const gap = log.slice(logged).some((line) => line.includes('lastSessionDate'));
  check(!gap, 'the reloaded game knew when the last session ended');
  await page.screenshot({ path: path.join(out, 'reloaded.png') });
  check(errors.length === 0, `no errors on the page${errors.length ? ': ' + errors.join(' | ') : ''}`);
} catch (error) {
  check(false, `the test ran through (${error.message})`);
} finally {
  await close();
}
console.log(failures.length ? `browser test: ${failures.length} failed` : 'browser test: all passed');
process.exit(failures.length ? 1 : 0);
