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

before(start);
after(stop);

const site = process.env.CHIROVISTA_SITE;
const served = () => window.chirovista && (window.chirovista.idle >= 1 || window.chirovista.ended);

// A copy of the site served at an address of its own, for a test that
// changes what is served.
async function serveCopy(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'chirovista-life-'));
  fs.cpSync(site, dir, { recursive: true });
  const server = spawn('python3', [path.join(path.dirname(new URL(import.meta.url).pathname),
    '../../../scripts/serve-web.py'), dir, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  t.after(() => {
    server.kill();
    fs.rmSync(dir, { recursive: true, force: true });
  });
  const base = await new Promise((resolve, reject) => {
    server.stdout.once('data', (line) => resolve(line.toString().trim()));
    server.once('exit', (code) => reject(new Error(`serve-web.py ended with ${code}`)));
  });
  return { dir, base };
}

test('a returning visitor has the next build by the next visit; other caches stay', async (t) => {
  if (skipped) return t.skip(skipped);
  const { dir, base } = await serveCopy(t);
  // Each file asked again each visit, and "not modified" while it is
  // unchanged, compressed or not.
  for (const encoding of ['gzip', 'identity']) {
    const first = await fetch(`${base}main.js`, { headers: { 'Accept-Encoding': encoding } });
    assert.equal(first.headers.get('cache-control'), 'no-cache');
    const tag = first.headers.get('etag');
    const again = await fetch(`${base}main.js`, { headers: { 'Accept-Encoding': encoding,
      'If-Modified-Since': first.headers.get('last-modified'),
      ...(tag ? { 'If-None-Match': tag } : {}) } });
    assert.equal(again.status, 304, encoding);
  }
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

  // The next build: another page and another worker, as a build writes them.
  const index = path.join(dir, 'index.html');
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8')
      .replace('<title>', '<title>Next build: '));
  const worker = path.join(dir, 'sw.js');
  fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8')
      .replace(/const VERSION = `\$\{PREFIX\}[0-9a-f]+`/, 'const VERSION = `${PREFIX}next`'));

  await page.goto(base);
  await page.waitForFunction(served);
  assert.equal(await page.title(), `Next build: ${firstTitle}`, 'the next visit has the next build');
  // Its worker takes over and keeps the new build; the old copy goes, the
  // other site's cache stays.
  await page.waitForFunction(async () => (await caches.keys()).includes('chirovista-next'),
      null, { timeout: 15000 });
  await page.waitForFunction(async () => (await caches.keys())
      .filter((n) => n.startsWith('chirovista-')).length === 1, null, { timeout: 15000 });
  assert.ok((await page.evaluate(() => caches.keys())).includes('another-site'));
  await context.setOffline(true);
  await page.goto(base);
  await page.waitForFunction(served);
  assert.equal(await page.title(), `Next build: ${firstTitle}`, 'offline, the kept copy is the next build');
  await context.setOffline(false);
});

test('a page module or the program that does not arrive is said, with Try again', async (t) => {
  if (skipped) return t.skip(skipped);
  // The loading sign's script is the one part the page does without.
  {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.route('**/boot.js', (route) => route.abort());
    await page.goto(pageAddress());
    await page.waitForFunction(() => window.chirovista && window.chirovista.idle >= 1);
    await context.close();
  }
  for (const part of ['main.js', 'chirovista.wasm', 'chirovista.js']) {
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
    const key = (await cache.keys()).find((r) => r.url.endsWith('/chirovista.wasm'));
    await cache.put(key, new Response(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 9, 9, 9]),
      { headers: { 'Content-Type': 'application/wasm' } }));
  });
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
  await page.route('**/chirovista.wasm', async (route) => {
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
    await page.route('**/chirovista.wasm', async (route) => {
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
