// The game's page in headless Chromium: build/web/site served on a free local port, the machine's
// own Chromium (RAFT_CHROMIUM names another binary) in a phone-sized touch screen.

import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { chromium } from 'playwright-core';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

function findChromium() {
  if (process.env.RAFT_CHROMIUM) return process.env.RAFT_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {}
  }
  throw new Error('no chromium on PATH (set RAFT_CHROMIUM)');
}

export async function openPage(site, { width, height, scale = 1 }) {
  // Only the site's own files, by name: nothing outside the folder can be asked for.
  const server = createServer(async (request, response) => {
    const name = new URL(request.url, 'http://localhost').pathname.replace(/^\/$/, '/index.html');
    if (!/^\/[\w.-]+$/.test(name)) return response.writeHead(404).end();
    try {
      const body = await readFile(path.join(site, name));
      response.writeHead(200, { 'Content-Type': types[path.extname(name)] || 'application/octet-stream' }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  // The sandbox cannot start as root; everyone else keeps it. Without the background-networking
  // flags Chromium keeps calling out of a closed network.
  const browser = await chromium.launch({
    executablePath: findChromium(),
    chromiumSandbox: process.getuid?.() !== 0,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--enable-unsafe-swiftshader', '--use-angle=swiftshader'],
  });
  const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: scale, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  const close = async () => {
    await browser.close();
    server.close();
  };
  return { page, context, url: `http://127.0.0.1:${server.address().port}/`, close };
}

// Waits until the game's main loop runs and its scene answers.
export async function gameStarted(page, seconds = 20) {
  await page.waitForFunction(() => window.Module && Module.calledRun, null, { timeout: 60000 });
  await page.waitForFunction(() => !Module.raftGet('/Player.position').error, null, { timeout: seconds * 1000 });
  return true;
}
