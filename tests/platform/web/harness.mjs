// What the browser tests share: the headless run of the same keys, the
// site served on localhost, Debian's Chromium, and a page opened on it.
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';

export const binary = process.env.CHIROVISTA_BINARY;
const site = process.env.CHIROVISTA_SITE;
export const DATE = '1991-03-07';
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'chirovista-web-'));

// ---- The plain line mode, driven as a reader drives it. ----

// What `chirovista --plain ARGS` writes: with `strokes` (the bytes of each),
// each sent once the program's answer to the last has come and gone quiet;
// without, nothing typed. Its lines (the last, the end, ends the output) and
// its exit status.
export async function plainRun(args, strokes = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'chirovista-plain-'));
  try {
    const child = spawn(binary, ['--plain', '--date', DATE, '--printer',
      path.join(dir, 'printout'), ...args], { cwd: dir, stdio: ['pipe', 'pipe', 'pipe'] });
    let out = '';
    let changed = Date.now();
    let exited = false;
    child.stdout.on('data', (chunk) => { out += chunk; changed = Date.now(); });
    child.stderr.resume();
    const ended = new Promise((resolve) => child.on('exit', (code) => {
      exited = true;
      resolve(code);
    }));
    // An answer: more output, then a while of none.
    const answered = async (from) => {
      const deadline = Date.now() + 10000;
      while (!exited && Date.now() < deadline) {
        if (out.length > from && Date.now() - changed > 250) return;
        await new Promise((resolve) => setTimeout(resolve, 25));
      }
      assert.ok(exited, `no answer from --plain after ${out.length} bytes:\n${out}`);
    };
    if (strokes.length) await answered(0);
    for (const stroke of strokes) {
      if (exited) break;
      const from = out.length;
      child.stdin.write(stroke);
      await answered(from);
    }
    child.stdin.end();
    const status = await ended;
    assert.ok(out.endsWith('\n'), 'the end leaves no line open');
    return { lines: out.split('\n').slice(0, -1), status };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// ---- The headless run of the same keys. ----

// The RGB bytes of a PNG the trace wrote: 8-bit RGB, or a palette of 1,
// 2, 4 or 8 bits a pixel; any filter, no interlace.
export function pngPixels(file) {
  const data = fs.readFileSync(file);
  let pos = 8, width = 0, height = 0, depth = 8, kind = 2, palette = null;
  const idat = [];
  while (pos < data.length) {
    const length = data.readUInt32BE(pos);
    const name = data.toString('latin1', pos + 4, pos + 8);
    const body = data.subarray(pos + 8, pos + 8 + length);
    if (name === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      kind = body[9];
      if (body[12] !== 0) throw new Error(`${file}: interlaced`);
    }
    if (name === 'PLTE') palette = body;
    if (name === 'IDAT') idat.push(body);
    pos += 12 + length;
  }
  if (!(kind === 2 && depth === 8) && !(kind === 3 && palette)) {
    throw new Error(`${file}: colour type ${kind} at ${depth} bits is not a trace's`);
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const pixelBytes = kind === 2 ? 3 : 1;  // for the filters: at least a byte
  const stride = Math.ceil(width * (kind === 2 ? 24 : depth) / 8);
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= pixelBytes ? rows[y * stride + i - pixelBytes] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + i] : 0;
      const c = i >= pixelBytes && y > 0 ? rows[(y - 1) * stride + i - pixelBytes] : 0;
      let v = row[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rows[y * stride + i] = v & 255;
    }
  }
  if (kind === 2) return rows;
  const out = Buffer.alloc(width * height * 3);
  const perByte = 8 / depth;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const byte = rows[y * stride + Math.floor(x / perByte)];
      const shift = 8 - depth * (x % perByte + 1);
      const index = (byte >> shift) & ((1 << depth) - 1);
      palette.copy(out, (y * width + x) * 3, index * 3, index * 3 + 3);
    }
  }
  return out;
}

export const sha = (bytes) => createHash('sha256').update(bytes).digest('hex');

export function headless(name, script) {
  const dir = path.join(work, name);
  fs.mkdirSync(dir);
  const run = spawnSync(binary, ['--headless', '--date', DATE, '--keys', script,
    '--trace', path.join(dir, 'trace'), '--printer', path.join(dir, 'printout')],
  { cwd: dir });
  const trace = path.join(dir, 'trace');
  const screens = fs.readdirSync(trace).filter((f) => f.endsWith('.png')).sort()
      .map((f) => sha(pngPixels(path.join(trace, f))));
  const texts = fs.readdirSync(trace).filter((f) => f.endsWith('.txt')).sort()
      .map((f) => fs.readFileSync(path.join(trace, f), 'utf8'));
  const events = fs.readFileSync(path.join(trace, 'events.log'), 'utf8')
      .split('\n').filter((l) => l);
  const printoutFile = path.join(dir, 'printout');
  const printed = fs.existsSync(printoutFile) ? fs.readFileSync(printoutFile) : Buffer.alloc(0);
  return { status: run.status, screens, texts, events, printed };
}

// ---- The page, served from the site folder. ----

let server, base;
export let browser;
export let skipped = '';

// Serves the site and starts the browser; `skipped` says why it could not.
export async function start() {
  assert.ok(binary && site, 'CHIROVISTA_BINARY and CHIROVISTA_SITE must be set');
  // Served as ./run.sh --web serves it: compressed, by the project's own
  // static server.
  server = spawn('python3', [path.join(path.dirname(new URL(import.meta.url).pathname),
    '../../../scripts/serve-web.py'), site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  base = await new Promise((resolve, reject) => {
    server.stdout.once('data', (line) => resolve(line.toString().trim()));
    server.once('exit', (code) => reject(new Error(`serve-web.py ended with ${code}`)));
  });
  const executable = process.env.CHROMIUM ||
      execFileSync('sh', ['-c', 'command -v chromium || true']).toString().trim();
  try {
    browser = await chromium.launch({ executablePath: executable, headless: true,
      args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'] });
  } catch (error) {
    skipped = `chromium cannot start here (${executable || 'not found'}): ${error.message.split('\n')[0]}`;
  }
}

export async function stop() {
  if (browser) await browser.close();
  if (server) server.kill();
  fs.rmSync(work, { recursive: true, force: true });
}

// The page's address, for a test that opens it its own way.
export const pageAddress = (query = '') => `${base}?date=${DATE}${query}`;

export async function openPage(query = '', viewport = { width: 1280, height: 900 }, init = null) {
  // A context of its own, as axe-core needs, and no state shared between pages.
  const page = await (await browser.newContext({ viewport })).newPage();
  if (init) await page.addInitScript(init);
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
  page.on('pageerror', (e) => problems.push(String(e)));
  await page.goto(`${base}?date=${DATE}${query}`);
  await page.waitForFunction(() => window.chirovista && window.chirovista.idle >= 1);
  return { page, problems };
}

export const frameHash = (page) => page.evaluate(async () => {
  const digest = await crypto.subtle.digest('SHA-256', window.chirovista.frame());
  return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
});


// The rows of a trace text that hold words, as the page's screen text has
// them: frames, blocks and U+FFFD left out, runs of spaces made one, and
// words of one sign three times or more ("*****", "---") dropped.
const decoration = (word) => {
  const signs = [...word];
  return signs.length >= 3 && !/[\p{L}\p{N}]/u.test(signs[0]) &&
      signs.every((c) => c === signs[0]);
};
export function wordRows(text) {
  return text.split('\n').slice(0, 25)
      .map((row) => row.replace(/[\u2500-\u259f\ufffd]/g, ' ').split(' ')
          .filter((word) => word && !decoration(word)).join(' '))
      .filter((row) => /[\p{L}\p{N}]/u.test(row));
}

export const screenText = (page) => page.evaluate(() =>
  [...document.getElementById('screen-text').children].map((p) => p.textContent));

// Steps: a key pressed (its script notation for the headless run), or the
// printer switch set (a directive there).
export const READING_PATH = [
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

// Plays READING_PATH: `press` each key, `setPrinter` each switch position
// (the switch keeps the focus, so it gives the screen the focus back), and
// `at(n, what)` at each idle point the headless run had before its end.
export async function walkReadingPath({ press, setPrinter, at, screens }) {
  await at(1, 'title');
  let n = 1;
  for (const [key] of READING_PATH) {
    if (key.startsWith('printer:')) {
      await setPrinter(key.slice(8));
      continue;
    }
    await press(key);
    n += 1;
    if (n <= screens - 1) await at(n, `after ${key}`);
  }
}

// The focused element as the tests name it: its id, or a radio's name:value.
export const focusedOn = (page) => page.evaluate(() =>
  document.activeElement.id || `${document.activeElement.name}:${document.activeElement.value}`);

// The printer switch's checked position.
export const printerAt = (page) => page.evaluate(() =>
  document.querySelector('input[name="printer"]:checked').value);

// The words of a PDF's pages with their boxes, as pdftotext reads them.
export function pdfWords(file) {
  const html = execFileSync('pdftotext', ['-bbox', file, '-']).toString();
  const pages = [];
  for (const page of html.split('<page ').slice(1)) {
    const size = page.match(/width="([\d.]+)" height="([\d.]+)"/);
    const words = [...page.matchAll(
        /<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)]
        .map((m) => ({ x: Number(m[1]), y: (Number(m[2]) + Number(m[4])) / 2,
          text: m[5].replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"')
              .replace(/&#39;|&apos;/g, "'").replace(/&amp;/g, '&') }));
    pages.push({ width: Number(size[1]), height: Number(size[2]), words });
  }
  return pages;
}

// Each word of a sheet's text at its row and column.
export const sheetWords = (sheet) => sheet.split('\n').flatMap((line, row) =>
  [...line.matchAll(/\S+/g)].map((m) => `${row}:${m.index}:${m[0]}`));
