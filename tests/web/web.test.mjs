// The web edition in a real browser (Debian's Chromium, driven by
// playwright-core), typed at with real key events. At every idle point its
// frame must equal the headless trace's picture for the same keys; its
// events and printed bytes must equal the headless run's.
// Usage: node --test web.test.mjs (with CHIROVISTA_BINARY and
// CHIROVISTA_SITE set, as test.sh does).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';

const binary = process.env.CHIROVISTA_BINARY;
const site = process.env.CHIROVISTA_SITE;
const DATE = '1991-03-07';
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'chirovista-web-'));

// ---- The headless run of the same keys. ----

// The RGB bytes of a PNG the trace wrote (8-bit RGB, any filter).
function pngPixels(file) {
  const data = fs.readFileSync(file);
  let pos = 8, width = 0, height = 0;
  const idat = [];
  while (pos < data.length) {
    const length = data.readUInt32BE(pos);
    const kind = data.toString('latin1', pos + 4, pos + 8);
    const body = data.subarray(pos + 8, pos + 8 + length);
    if (kind === 'IHDR') { width = body.readUInt32BE(0); height = body.readUInt32BE(4); }
    if (kind === 'IDAT') idat.push(body);
    pos += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * 3;
  const out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= 3 ? out[y * stride + i - 3] : 0;
      const b = y > 0 ? out[(y - 1) * stride + i] : 0;
      const c = i >= 3 && y > 0 ? out[(y - 1) * stride + i - 3] : 0;
      let v = row[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + i] = v & 255;
    }
  }
  return out;
}

const sha = (bytes) => createHash('sha256').update(bytes).digest('hex');

function headless(name, script) {
  const dir = path.join(work, name);
  fs.mkdirSync(dir);
  const run = spawnSync(binary, ['--headless', '--date', DATE, '--keys', script,
    '--trace', path.join(dir, 'trace'), '--printer', path.join(dir, 'printout')],
  { cwd: dir });
  const trace = path.join(dir, 'trace');
  const screens = fs.readdirSync(trace).filter((f) => f.endsWith('.png')).sort()
      .map((f) => sha(pngPixels(path.join(trace, f))));
  const events = fs.readFileSync(path.join(trace, 'events.log'), 'utf8')
      .split('\n').filter((l) => l);
  const printoutFile = path.join(dir, 'printout');
  const printed = fs.existsSync(printoutFile) ? fs.readFileSync(printoutFile) : Buffer.alloc(0);
  return { status: run.status, screens, events, printed };
}

// ---- The page, served from the site folder. ----

let server, base, browser, skipped = '';
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png', '.webmanifest': 'application/manifest+json' };

before(async () => {
  assert.ok(binary && site, 'CHIROVISTA_BINARY and CHIROVISTA_SITE must be set');
  server = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://x').pathname.replace(/^\/$/, '/index.html');
    const file = path.join(site, path.normalize(name).replace(/^(\.\.[/\\])+/, ''));
    if (!file.startsWith(site) || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': TYPES[path.extname(file)] || 'application/octet-stream' });
    response.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}/`;
  const executable = process.env.CHROMIUM ||
      execFileSync('sh', ['-c', 'command -v chromium || true']).toString().trim();
  try {
    browser = await chromium.launch({ executablePath: executable, headless: true,
      args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'] });
  } catch (error) {
    skipped = `chromium cannot start here (${executable || 'not found'}): ${error.message.split('\n')[0]}`;
  }
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  fs.rmSync(work, { recursive: true, force: true });
});

async function openPage(query = '') {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
  page.on('pageerror', (e) => problems.push(String(e)));
  await page.goto(`${base}?date=${DATE}${query}`);
  await page.waitForFunction(() => window.chirovista && window.chirovista.idle >= 1);
  return { page, problems };
}

const frameHash = (page) => page.evaluate(async () => {
  const digest = await crypto.subtle.digest('SHA-256', window.chirovista.frame());
  return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
});

// Steps: a key pressed (its script notation for the headless run), or the
// printer switch set (a directive there).
const PATH = [
  ['i', 'i'], ['Enter', '{Enter}'], ['Enter', '{Enter}'], ['Enter', '{Enter}'],
  ['Enter', '{Enter}'], ['Enter', '{Enter}'],              // the five help pages
  ['1', '1'], ['3', '3'], ['x', 'x'], ['F1', '{F1}'], ['0', '0'],  // life: picks, refusals
  ['2', '2'], ['0', '0'], ['0', '0'], ['4', '4'], ['0', '0'],
  ['0', '0'], ['0', '0'], ['5', '5'], ['0', '0'], ['0', '0'],
  ['s', 's'], ['Enter', '{Enter}'], ['Enter', '{Enter}'], ['Enter', '{Enter}'],
  ['Enter', '{Enter}'], ['Enter', '{Enter}'], ['Enter', '{Enter}'],
  ['printer:1', '{printer:off}'], ['p', 'p'], ['printer:0', '{printer:on}'],
  ['a', 'a'], ['Enter', '{Enter}'],                        // not ready, then printed
  ['y', 'y'], ['Escape', '{Esc}'],                         // run again, then quit
];

test('the page is the program, frame for frame', async (t) => {
  if (skipped) return t.skip(skipped);
  const script = PATH.map(([, s]) => s).join('');
  const expected = headless('path', script);
  const { page, problems } = await openPage();
  const at = async (n, what) => {
    await page.waitForFunction((k) => window.chirovista.idle >= k || window.chirovista.ended, n);
    assert.equal(await frameHash(page), expected.screens[n - 1], `screen ${n} (${what})`);
  };
  await at(1, 'title');
  let n = 1;
  for (const [key] of PATH) {
    if (key.startsWith('printer:')) {
      await page.check(`input[name="printer"][value="${key.slice(8)}"]`);
      continue;
    }
    await page.keyboard.press(key);
    n += 1;
    if (n <= expected.screens.length - 1) await at(n, `after ${key}`);
  }
  await page.waitForFunction(() => window.chirovista.ended);
  assert.equal(await frameHash(page), expected.screens.at(-1), 'the last screen stays');
  assert.deepEqual(await page.evaluate(() => window.chirovista.events()), expected.events);
  const printed = Buffer.from(await page.evaluate(() => [...window.chirovista.printout()]));
  assert.ok(printed.length > 1000);
  assert.ok(printed.equals(expected.printed), 'the printed bytes');
  // The paper shows the printout: its sheets hold the report's lines.
  const paper = await page.locator('#printouts').innerText();
  assert.match(paper, /Printout 1, \d+ pages?/);
  assert.match(paper, /YOUR PALM READING ANALYSIS ON 03-07-1991/);
  assert.ok(await page.locator('#restart').isVisible(), 'a button to start again');
  assert.deepEqual(problems, []);
  await page.close();
});

test('a burst typed fast loses no key', async (t) => {
  if (skipped) return t.skip(skipped);
  // The help pages read every key (no menu's look-ahead throws any away),
  // so a burst must arrive whole and in order, whenever each key lands.
  const expected = headless('burst', '[i{Enter}{Enter}{Enter}{Enter}{Enter}]{Esc}');
  const { page, problems } = await openPage();
  for (const key of ['i', 'Enter', 'Enter', 'Enter', 'Enter', 'Enter']) {
    page.keyboard.press(key);  // not awaited: as fast as they can be sent
  }
  await page.waitForFunction(() => window.chirovista.events()
      .filter((l) => l === 'key {Enter}').length === 5);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.chirovista.ended);
  const keysAndTones = (lines) => lines.filter((l) => !l.startsWith('idle '));
  assert.deepEqual(keysAndTones(await page.evaluate(() => window.chirovista.events())),
      keysAndTones(expected.events));
  assert.equal(await frameHash(page), expected.screens.at(-1));
  assert.deepEqual(problems, []);
  await page.close();
});

test('start again after the end, and ?keys= types a script first', async (t) => {
  if (skipped) return t.skip(skipped);
  const expected = headless('keys', '{Enter}00000000');
  const { page, problems } = await openPage('&keys=' + encodeURIComponent('{Enter}00000000'));
  // The script's keys are typed at a person's pace; then the output choice.
  await page.waitForFunction((k) => window.chirovista.idle >= k, expected.screens.length - 1,
      { timeout: 15000 });
  assert.equal(await frameHash(page), expected.screens.at(-2));
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.chirovista.ended);
  await page.click('#restart');
  await page.waitForFunction(() => !window.chirovista.ended && window.chirovista.idle >= 1);
  assert.equal(await frameHash(page), expected.screens[0], 'the title again');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  assert.deepEqual(problems, []);
  await page.close();
});
