// The page through its life: a new build reaching a returning visitor, the
// parts that can fail to arrive (a page module, the program, its offline
// copy spoilt, a slow network), and a browser with scripts off.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { browser, pageAddress, skipped, start, stop } from './harness.mjs';
import { nextBuild } from './next_build.mjs';

before(start);
after(stop);

const site = process.env.CHIROVISTA_SITE;
const served = () => window.chirovista && (window.chirovista.idle >= 1 || window.chirovista.ended);

// A copy of the site served at an address of its own, for a test that
// changes what is served.
async function serveCopy(t, prepare = () => {}) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'chirovista-life-'));
  const dir = path.join(work, 'site');
  const log = path.join(work, 'asked.log');
  fs.cpSync(site, dir, { recursive: true });
  prepare(dir);
  const server = spawn('python3', [path.join(path.dirname(new URL(import.meta.url).pathname),
    '../../../scripts/serve-web.py'), dir, '0', '--log', log],
  { stdio: ['ignore', 'pipe', 'inherit'] });
  t.after(() => {
    server.kill();
    fs.rmSync(work, { recursive: true, force: true });
  });
  const base = await new Promise((resolve, reject) => {
    server.stdout.once('data', (line) => resolve(line.toString().trim()));
    server.once('exit', (code) => reject(new Error(`serve-web.py ended with ${code}`)));
  });
  return { dir, base, log };
}

// Every file of the copy dated the same moment, as a copy that keeps a
// build's dates has them: only the contents tell two builds apart.
const BUILD_DATE = new Date('2026-06-01T12:00:00Z');
function dateAll(dir) {
  for (const name of fs.readdirSync(dir)) fs.utimesSync(path.join(dir, name), BUILD_DATE, BUILD_DATE);
}
// The next build, with the same dates as the last.
function nextSameDatedBuild(dir) {
  const sheet = nextBuild(dir);
  dateAll(dir);
  return sheet;
}

// Polled from here: the page's waitForFunction takes a promise for a
// truthy value and does not wait for it.
async function until(what, check, timeout = 15000) {
  const end = Date.now() + timeout;
  while (!(await check())) {
    if (Date.now() > end) throw new Error(`waited ${timeout} ms for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// What the server was asked since `from`, a line of its log each.
const asked = (log, from) => fs.readFileSync(log, 'utf8').split('\n').slice(from)
    .filter((l) => l).map((l) => {
      const [method, address, status, bytes] = l.split(' ');
      return { method, path: address.split('?')[0], status: Number(status), bytes: Number(bytes) };
    });
const logLength = (log) => (fs.existsSync(log) ? fs.readFileSync(log, 'utf8').split('\n').length - 1 : 0);

test('a returning visitor has the next build at the next visit, fetching only what changed', async (t) => {
  if (skipped) return t.skip(skipped);
  const { dir, base, log } = await serveCopy(t, dateAll);
  const context = await browser.newContext();
  t.after(() => context.close());
  const page = await context.newPage();
  await page.goto(base);
  await page.waitForFunction(served);
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    await (await caches.open('another-site')).put('/theirs', new Response('theirs'));
  });
  await page.reload();
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  await page.waitForFunction(served);
  const firstTitle = await page.title();

  // A warm visit asks the server for the page alone, and its worker's
  // update check; offline, for nothing.
  let from = logLength(log);
  await page.goto(base);
  await page.waitForFunction(served);
  await page.waitForTimeout(300);
  assert.deepEqual([...new Set(asked(log, from).map((a) => a.path))].filter((p) => p !== '/sw.js'),
      ['/'], 'a warm visit asks for the page alone');

  // The next build, with the same dates as this one's.
  const newSheet = nextSameDatedBuild(dir);
  from = logLength(log);
  await page.goto(base);
  await page.waitForFunction(served);
  assert.equal(await page.title(), `Next build: ${firstTitle}`, 'the next visit has the next build');
  // Its worker takes over (this page is its build) and keeps the new
  // build; the old copy goes, the other site's cache stays.
  const cacheNames = () => page.evaluate(() => caches.keys());
  await until('the next build kept', async () => (await cacheNames()).includes('chirovista-next'));
  await until('the old copy gone', async () => (await cacheNames())
      .filter((n) => n.startsWith('chirovista-')).length === 1);
  assert.ok((await page.evaluate(() => caches.keys())).includes('another-site'));
  const fetched = asked(log, from).filter((a) => a.status === 200);
  assert.deepEqual([...new Set(fetched.map((a) => a.path))].sort(),
      ['/', `/${newSheet}`, '/sw.js'], 'only what changed is fetched');
  assert.equal(fetched.filter((a) => a.path === `/${newSheet}`).length, 1);
  assert.equal(fetched.filter((a) => a.path === '/').length, 1, 'the page once: its worker takes the one the visit had');
  t.diagnostic(`the next build fetched ${fetched.map((a) => `${a.path} ${a.bytes} B`).join(', ')}`);

  from = logLength(log);
  // From the worker's copy alone, the browser's cache emptied.
  await (await context.newCDPSession(page)).send('Network.clearBrowserCache');
  await context.setOffline(true);
  await page.goto(base);
  await page.waitForFunction(served);
  assert.equal(await page.title(), `Next build: ${firstTitle}`, 'offline, the kept copy is the next build');
  assert.deepEqual(asked(log, from), [], 'offline, nothing is asked');
  await context.setOffline(false);
});

test('a new build found while the page came from the copy is offered, and taken when asked', async (t) => {
  if (skipped) return t.skip(skipped);
  const { dir, base } = await serveCopy(t, dateAll);
  const context = await browser.newContext();
  t.after(() => context.close());
  const page = await context.newPage();
  await page.goto(base);
  await page.waitForFunction(served);
  await page.evaluate(() => navigator.serviceWorker.ready);
  // The page from the copy, then the network back and the next build on it.
  await context.setOffline(true);
  await page.reload();
  await page.waitForFunction(served);
  const firstTitle = await page.title();
  await context.setOffline(false);
  nextSameDatedBuild(dir);
  await page.evaluate(async () => (await navigator.serviceWorker.ready).update());
  await page.waitForFunction(() => document.getElementById('new-build').textContent !== '',
      null, { timeout: 15000 });
  assert.equal(await page.locator('#new-build').textContent(),
      'A new version of CHIROVISTA is ready: it opens at your next visit.');
  assert.equal(await page.locator('#new-build').getAttribute('role'), 'status');
  assert.equal(await page.title(), firstTitle, 'the reading under way is left alone');
  await page.click('#take-new-build');
  await page.waitForFunction(() => document.title.startsWith('Next build: '), null, { timeout: 15000 });
  await page.waitForFunction(served);
});

test('a page module or the program that does not arrive is said, with Try again', async (t) => {
  if (skipped) return t.skip(skipped);
  // The loading sign's script is the one part the page does without.
  {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.route('**/boot.*.js', (route) => route.abort());
    await page.goto(pageAddress());
    await page.waitForFunction(() => window.chirovista && window.chirovista.idle >= 1);
    await context.close();
  }
  for (const part of ['main.*.js', 'chirovista.*.wasm', 'chirovista.*.js']) {
    const context = await browser.newContext();
    const page = await context.newPage();
    const uncaught = [];
    page.on('pageerror', (e) => uncaught.push(String(e)));
    await page.route(`**/${part}`, (route) => route.abort());
    await page.goto(pageAddress());
    await page.waitForSelector('#try-again:not([hidden])');
    const said = await page.locator('#status').textContent();
    assert.match(said, /^The program could not be loaded: .*(connection|arrive)/, `${part}: ${said}`);
    assert.doesNotMatch(said, /Error|Abort|ASSERTIONS/, `${part}: in a person's words`);
    assert.deepEqual(uncaught, [], part);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'try-again', part);
    const shown = await page.locator('#controls button:visible, #controls a:visible, ' +
        '#controls fieldset:visible, canvas:visible, #touch-keys:visible').evaluateAll(
        (all) => all.map((e) => e.id || e.textContent));
    assert.deepEqual(shown, ['try-again'], `${part}: only what works is shown`);
    await page.unroute(`**/${part}`);
    await page.click('#try-again');
    await page.waitForFunction(() => window.chirovista && window.chirovista.idle >= 1);
    await context.close();
  }
});

test('a spoilt offline copy of the program is said, and Try again fetches it anew', async (t) => {
  if (skipped) return t.skip(skipped);
  const context = await browser.newContext();
  t.after(() => context.close());
  const page = await context.newPage();
  await page.goto(pageAddress());
  await page.waitForFunction(served);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.reload();
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  // The kept program damaged, and the network gone: the copy is served.
  await page.evaluate(async () => {
    const name = (await caches.keys()).find((n) => n.startsWith('chirovista-'));
    const cache = await caches.open(name);
    const key = (await cache.keys()).find((r) => r.url.endsWith('.wasm'));
    await cache.put(key, new Response(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 9, 9, 9]),
      { headers: { 'Content-Type': 'application/wasm' } }));
  });
  // The browser's own cache, which would give the sound one, emptied too.
  await (await context.newCDPSession(page)).send('Network.clearBrowserCache');
  await context.setOffline(true);
  await page.reload();
  await page.waitForSelector('#try-again:not([hidden])');
  assert.equal(await page.locator('#status').textContent(),
      'The program could not be loaded: the program arrived damaged.');
  await context.setOffline(false);
  await page.click('#try-again');
  await page.waitForFunction(() => window.chirovista && window.chirovista.idle >= 1,
      null, { timeout: 15000 });
  assert.equal(await page.locator('#status').textContent(), '');
});

test('on a slow network the loading is shown, with the bytes fetched', async (t) => {
  if (skipped) return t.skip(skipped);
  const context = await browser.newContext();
  t.after(() => context.close());
  const page = await context.newPage();
  await page.route('**/chirovista.*.wasm', async (route) => {
    await new Promise((resolve) => setTimeout(resolve, 2000));
    await route.continue();
  });
  await page.goto(pageAddress());
  await page.waitForFunction(() => !document.getElementById('loading').hidden);
  assert.match(await page.locator('#loading').textContent(), /^Loading the program/);
  assert.ok(await page.locator('#loading').isVisible());
  await page.waitForFunction(() => window.chirovista && window.chirovista.idle >= 1);
  assert.ok(await page.locator('#loading').isHidden(), 'the sign goes once the program runs');
});

test('on slow 3G the page is drawn and the loading said within 1.5 s', async (t) => {
  if (skipped) return t.skip(skipped);
  const context = await browser.newContext();
  t.after(() => context.close());
  const page = await context.newPage();
  await page.addInitScript(() => {
    const frame = () => {
      window.firstFrame = performance.now();
      window.saidAtFirstFrame = document.getElementById('loading-said')?.textContent ?? '';
    };
    requestAnimationFrame(frame);
  });
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 400,
    downloadThroughput: 50000, uploadThroughput: 50000 });
  await page.goto(pageAddress(), { waitUntil: 'commit' });
  await page.waitForFunction(() => window.firstFrame !== undefined, null, { timeout: 10000 });
  const [first, said] = await page.evaluate(() => [window.firstFrame, window.saidAtFirstFrame]);
  assert.ok(first < 1500, `the first frame at ${Math.round(first)} ms`);
  await page.waitForFunction(() => document.getElementById('loading-said').textContent !== '');
  assert.equal(await page.locator('#loading-said').textContent(), 'Loading the program…');
  assert.equal(await page.locator('#loading-said').getAttribute('role'), 'status');
  t.diagnostic(`first frame at ${Math.round(first)} ms, said then: "${said}"`);
  // And the program runs once it has come, the loading said no more.
  await page.waitForFunction(() => window.chirovista && window.chirovista.idle >= 1, null,
      { timeout: 30000 });
  assert.equal(await page.locator('#loading-said').textContent(), '');
});

test('with scripts off only the message shows, no button that does nothing', async (t) => {
  if (skipped) return t.skip(skipped);
  const context = await browser.newContext({ javaScriptEnabled: false });
  t.after(() => context.close());
  const page = await context.newPage();
  await page.goto(pageAddress());
  assert.match(await page.locator('body').innerText(), /needs JavaScript/);
  assert.equal(await page.locator('button:visible, input:visible, canvas:visible').count(), 0);
});

test('the layout holds still as the page and the program load', async (t) => {
  if (skipped) return t.skip(skipped);
  for (const [viewport, phone] of [[{ width: 1280, height: 900 }, false],
    [{ width: 390, height: 844 }, true], [{ width: 412, height: 823 }, true],
    [{ width: 844, height: 390 }, true]]) {
    const context = await browser.newContext({ viewport, isMobile: phone, hasTouch: phone });
    const page = await context.newPage();
    // The program later than the page, as on a slow network: what it
    // brings (the touch keys, the printer's positions) has its room kept.
    await page.route('**/chirovista.*.wasm', async (route) => {
      await new Promise((resolve) => setTimeout(resolve, 1500));
      await route.continue();
    });
    await page.addInitScript(() => {
      window.shifted = 0;
      window.shifts = [];
      new PerformanceObserver((list) => {
        for (const shift of list.getEntries()) {
          if (shift.hadRecentInput) continue;
          window.shifted += shift.value;
          window.shifts.push(shift.sources.map((s) => s.node?.id || s.node?.nodeName).join(' '));
        }
      }).observe({ type: 'layout-shift', buffered: true });
    });
    await page.goto(pageAddress());
    await page.waitForFunction(() => window.chirovista && window.chirovista.idle >= 1);
    await page.waitForTimeout(1000);
    const [shifted, what] = await page.evaluate(() => [window.shifted, window.shifts]);
    assert.ok(shifted < 0.01,
        `layout shift ${shifted} at ${viewport.width} x ${viewport.height}: ${what.join(', ')}`);
    await context.close();
  }
});
