// Measures what a returning visitor pays, in headless Chromium against the
// site's own server (scripts/serve-web.py): navigation to the program's
// first frame on a warm load (the service worker's copy), on the same load
// with service workers blocked (the browser's HTTP cache alone), and on a
// cold load (nothing kept), taken in turns; the requests a warm load and
// an offline load make; and the bytes a visitor fetches after a build that
// changes one file. Not a test: it prints figures.
// Usage: node bench/measure_web_return.mjs [SITE_DIR] [LOADS]   (after
// scripts/build-web.sh and npm ci in tests/platform/web)
import { createRequire } from 'node:module';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const require = createRequire(path.join(root, 'tests/platform/web/package.json'));
const { chromium } = require('playwright-core');
const { nextBuild } = await import(path.join(root, 'tests/platform/web/next_build.mjs'));
const built = path.resolve(process.argv[2] || path.join(root, 'build-web/site'));
const loads = Number(process.argv[3] || 20);

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'chirovista-return-'));
const site = path.join(work, 'site');
const log = path.join(work, 'asked.log');
fs.cpSync(built, site, { recursive: true });
const server = spawn('python3', [path.join(root, 'scripts/serve-web.py'), site, '0', '--log', log],
  { stdio: ['ignore', 'pipe', 'inherit'] });
const base = await new Promise((resolve) => server.stdout.once('data', (l) => resolve(l.toString().trim())));
// The page at its plain address, as a returning visitor has it.
const address = base;
const executable = process.env.CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
const browser = await chromium.launch({ executablePath: executable, headless: true,
  args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'] });

const FIRST_FRAME = () => {
  window.benchFirstFrame = null;
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    put.apply(this, args);
    if (window.benchFirstFrame === null) window.benchFirstFrame = performance.now();
  };
};
const lines = () => (fs.existsSync(log) ? fs.readFileSync(log, 'utf8').split('\n').filter((l) => l) : []);
const since = (from) => lines().slice(from).map((l) => {
  const [, where, status, bytes] = l.split(' ');
  return { path: where.split('?')[0], status: Number(status), bytes: Number(bytes) };
});

async function visit(context) {
  const page = await context.newPage();
  await page.addInitScript(FIRST_FRAME);
  await page.goto(address);
  await page.waitForFunction(() => window.benchFirstFrame !== null && window.chirovista?.idle >= 1);
  const frame = await page.evaluate(() => window.benchFirstFrame);
  await page.close();
  return frame;
}

// The warm context keeps the worker's copy; the blocked one only the
// browser's cache; each made ready by visits of its own first.
const warm = await browser.newContext();
const blocked = await browser.newContext({ serviceWorkers: 'block' });
{
  const page = await warm.newPage();
  await page.goto(address);
  await page.waitForFunction(() => window.chirovista?.idle >= 1);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.reload();
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  await page.close();
  await visit(blocked);
  await visit(blocked);
}
const figures = { warm: [], blocked: [], cold: [] };
let warmAsked = [];
for (let i = 0; i < loads; ++i) {
  let from = lines().length;
  figures.warm.push(await visit(warm));
  await new Promise((resolve) => setTimeout(resolve, 200));
  warmAsked = since(from);
  figures.blocked.push(await visit(blocked));
  const cold = await browser.newContext();
  figures.cold.push(await visit(cold));
  await cold.close();
}
const median = (v) => v.slice().sort((a, b) => a - b)[Math.floor(v.length / 2)];
const ms = (v) => `${v.toFixed(1)} ms`;
console.log(`first frame, median of ${loads} each, in turns: warm (service worker) ${ms(median(figures.warm))}, ` +
  `service workers blocked ${ms(median(figures.blocked))}, cold ${ms(median(figures.cold))}`);
console.log(`a warm load asks for: ${warmAsked.map((a) => `${a.path} (${a.status})`).join(', ') || 'nothing'}`);

// Offline, from the copy.
{
  const from = lines().length;
  await warm.setOffline(true);
  await visit(warm);
  await warm.setOffline(false);
  console.log(`an offline load asks for: ${since(from).map((a) => a.path).join(', ') || 'nothing'}`);
}

// A build that changes one file (the style sheet), as the build names it.
{
  nextBuild(site, { version: 'another', title: '' });
  const from = lines().length;
  const page = await warm.newPage();
  await page.goto(address);
  for (let i = 0; i < 100 && !(await page.evaluate(() => caches.keys())).includes('chirovista-another'); ++i) {
    await page.waitForTimeout(100);
  }
  await page.waitForTimeout(500);
  await page.close();
  const fetched = since(from).filter((a) => a.status === 200);
  const total = fetched.reduce((n, a) => n + a.bytes, 0);
  console.log(`after a build that changes one file, the next visit fetches ${total} B: ` +
    fetched.map((a) => `${a.path} ${a.bytes} B`).join(', '));
}
await browser.close();
server.kill();
fs.rmSync(work, { recursive: true, force: true });
