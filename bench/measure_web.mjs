// Measures the web edition in headless Chromium on localhost: navigation to
// the first frame, CPU while the program waits (the page's main thread, and
// every process of the browser), key event to the frame that shows it, and
// the bytes the page costs; each beside the same figure for a floor page,
// the least a page can do: a canvas of the same size drawn anew on each key.
// Not a test: it prints figures.
// Usage: node bench/measure_web.mjs [SITE_DIR]   (after scripts/build-web.sh
// and npm ci in tests/platform/web)
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { Worker } from 'node:worker_threads';
import zlib from 'node:zlib';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const require = createRequire(path.join(root, 'tests/platform/web/package.json'));
const { chromium } = require('playwright-core');
const site = path.resolve(process.argv[2] || path.join(root, 'build-web/site'));

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png', '.webmanifest': 'application/manifest+json' };
// The floor page, served at /floor.html.
const FLOOR = `<!doctype html><html lang="en"><title>floor</title>
<canvas id="c" width="1280" height="960" tabindex="0"></canvas><script>
const canvas = document.getElementById('c');
const context = canvas.getContext('2d');
const frame = new ImageData(1280, 960);
let shade = 32;
function draw() { frame.data.fill(shade); context.putImageData(frame, 0, 0); }
document.addEventListener('keydown', () => { shade ^= 95; draw(); });
draw();
canvas.focus();
</script></html>`;
// The same, drawn once the program's wasm has arrived and compiled (as
// the page compiles it, from its first byte), at /wasm-floor.html: the
// least a page that runs this program can do before its first frame.
// The program's wasm, by the name its contents give it.
const WASM = fs.readdirSync(site).find((n) => /^chirovista\.[0-9a-f]{16}\.wasm$/.test(n));
if (!WASM) throw new Error(`no chirovista.HASH.wasm in ${site}`);
const WASM_FLOOR = FLOOR.replace('<title>floor</title>', '<title>wasm floor</title>')
  .replace('draw();\ncanvas.focus();',
    `WebAssembly.compileStreaming(fetch('${WASM}')).then(() => { draw(); canvas.focus(); });`);
if (WASM_FLOOR.includes('draw();\ncanvas.focus();')) throw new Error('the wasm floor page was not made');
// Served from a thread of its own, as a host's server is a process of its
// own: on this one it would wait behind the browser driver's work, and the
// page, which asks for more files than the floor page, would pay for it.
const SERVE = `
const { parentPort, workerData } = require('node:worker_threads');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { site, floor, wasmFloor, types } = workerData;
const server = http.createServer((request, response) => {
  const name = new URL(request.url, 'http://x').pathname.replace(/^\\/$/, '/index.html');
  if (name === '/floor.html' || name === '/wasm-floor.html') {
    response.writeHead(200, { 'content-type': 'text/html' })
      .end(name === '/floor.html' ? floor : wasmFloor);
    return;
  }
  const file = path.join(site, path.basename(name));
  if (!fs.existsSync(file)) { response.writeHead(404).end(); return; }
  response.writeHead(200, { 'content-type': types[path.extname(file)] || 'application/octet-stream' });
  response.end(fs.readFileSync(file));
});
server.listen(0, '127.0.0.1', () => parentPort.postMessage(server.address().port));
`;
const serving = new Worker(SERVE, { eval: true, workerData: { site, floor: FLOOR, wasmFloor: WASM_FLOOR, types: TYPES } });
const port = await new Promise((resolve) => serving.once('message', resolve));
const url = `http://127.0.0.1:${port}/?date=1991-03-07`;
const floorUrl = `http://127.0.0.1:${port}/floor.html`;
const wasmFloorUrl = `http://127.0.0.1:${port}/wasm-floor.html`;

// The CPU time of every process below this one (the browser and all of its
// helpers), in ns, from each thread's scheduler statistics: `all`, and
// `ours`, without the renderers that hold neither of `renderers` (the
// browser's spare ones, and those of pages closed or never shown).
function treeCpuNs(renderers = new Set()) {
  const parent = new Map();
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      parent.set(Number(pid), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch { /* gone */ }
  }
  const below = (pid) => {
    for (let p = parent.get(pid); p; p = parent.get(p)) if (p === process.pid) return true;
    return false;
  };
  const cpu = { all: 0, ours: 0 };
  for (const pid of parent.keys()) {
    if (!below(pid)) continue;
    try {
      const other = !renderers.has(pid) &&
          fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer');
      for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
        const ns = Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]);
        cpu.all += ns;
        if (!other) cpu.ours += ns;
      }
    } catch { /* gone */ }
  }
  return cpu;
}

// The renderer process that holds a page's frame, as the browser's own
// trace names it.
async function rendererOf(on) {
  await browser.startTracing(on, { categories: ['disabled-by-default-devtools.timeline'] });
  const trace = JSON.parse((await browser.stopTracing()).toString());
  const started = trace.traceEvents.find((e) => e.name === 'TracingStartedInBrowser');
  const frame = started?.args?.data?.frames?.find((f) => f.url === on.url());
  if (!frame) throw new Error(`no renderer found for ${on.url()}`);
  return frame.processId;
}

const executable = execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
const browser = await chromium.launch({ executablePath: executable, headless: true,
  args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'] });

// Every frame's time after the key that caused it, measured in the page:
// from the key event's time stamp to the animation frame after the canvas
// was drawn.
const INSTRUMENT = () => {
  window.benchKeyTime = null;
  window.benchLatencies = [];
  window.benchFirstFrame = null;
  document.addEventListener('keydown', (e) => { window.benchKeyTime = e.timeStamp; }, true);
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    put.apply(this, args);
    if (window.benchFirstFrame === null) window.benchFirstFrame = performance.now();
    const key = window.benchKeyTime;
    if (key === null) return;
    window.benchKeyTime = null;
    requestAnimationFrame(() => window.benchLatencies.push(performance.now() - key));
  };
};

const median = (v) => v.slice().sort((a, b) => a - b)[Math.floor(v.length / 2)];
const p95 = (v) => v.slice().sort((a, b) => a - b)[Math.min(v.length - 1, Math.floor(v.length * 0.95))];

// Navigation to the first frame drawn, and to the first paint (what the
// person first sees: the browser's first contentful paint), over several
// fresh pages.
async function firstFrames(address, frames, paints) {
  for (let i = 0; i < 3; ++i) {
    const fresh = await browser.newPage();
    await fresh.addInitScript(INSTRUMENT);
    await fresh.goto(address);
    await fresh.waitForFunction(() => window.benchFirstFrame !== null &&
        performance.getEntriesByName('first-contentful-paint').length > 0);
    const [frame, paint] = await fresh.evaluate(() => [window.benchFirstFrame,
      performance.getEntriesByName('first-contentful-paint')[0].startTime]);
    frames.push(frame);
    paints.push(paint);
    await fresh.close();
  }
}
// Taken in turns with the floor page's, so that both see the same machine.
const firsts = [];
const floorFirsts = [];
const paints = [];
const floorPaints = [];
const wasmFirsts = [];
const wasmPaints = [];
for (let round = 0; round < 6; ++round) {
  await firstFrames(url, firsts, paints);
  await firstFrames(floorUrl, floorFirsts, floorPaints);
  await firstFrames(wasmFloorUrl, wasmFirsts, wasmPaints);
}

const page = await browser.newPage({ viewport: { width: 1280, height: 1000 } });
await page.addInitScript(INSTRUMENT);
await page.goto(url);
await page.waitForFunction(() => window.chirovista && window.chirovista.idle >= 1);
const cdp = await page.context().newCDPSession(page);
await cdp.send('Performance.enable');
// The floor page beside it, open from here on: each wait is measured on
// both, in turns (inTurns).
const floorPage = await browser.newPage({ viewport: { width: 1280, height: 1000 } });
await floorPage.addInitScript(INSTRUMENT);
await floorPage.goto(floorUrl);
const floorLoaded = Date.now();
const floorCdp = await floorPage.context().newCDPSession(floorPage);
await floorCdp.send('Performance.enable');
const renderers = new Set([await rendererOf(page), await rendererOf(floorPage)]);
// Percent of a core: the page's main thread, all the browser's processes,
// and those without the renderers that hold neither page.
async function busy(seconds, session = cdp, on = page) {
  const metric = async () => (await session.send('Performance.getMetrics')).metrics
      .find((m) => m.name === 'TaskDuration').value;
  const before = await metric();
  const treeBefore = treeCpuNs(renderers);
  await on.waitForTimeout(seconds * 1000);
  const treeAfter = treeCpuNs(renderers);
  const percent = (ns) => ns / (seconds * 1e9) * 100;
  return { main: (await metric() - before) / seconds * 100,
    tree: percent(treeAfter.all - treeBefore.all), ours: percent(treeAfter.ours - treeBefore.ours) };
}
const waiting = {};
// Ten seconds of each, twice, in the order page, floor, floor, page, and
// each page's two averaged: the browser's periodic work falls in either.
const inTurns = async () => {
  const first = await busy(10);
  const floors = [await busy(10, floorCdp, floorPage), await busy(10, floorCdp, floorPage)];
  const pages = [first, await busy(10)];
  const mean = (two) => Object.fromEntries(Object.keys(two[0])
    .map((k) => [k, (two[0][k] + two[1][k]) / 2]));
  return { page: mean(pages), floor: mean(floors) };
};
// Every wait is taken once both pages are past the browser's own work
// about 30 s after a page's load (a lump of some 270 ms of CPU over its
// processes, the floor page's as large as the page's): in one page's ten
// seconds it would be that page's figure, though both pages cause it.
await page.waitForTimeout(Math.max(0, floorLoaded + 34000 - Date.now()));
waiting['info prompt'] = await inTurns();
await page.keyboard.press('Enter');
await page.waitForFunction(() => window.chirovista.idle >= 2);
waiting['life menu'] = await inTurns();

// Key to frame in the life menu: a refused key shows its message, the next
// one takes it away; each changes the frame.
await page.evaluate(() => { window.benchLatencies = []; });
for (let i = 0; i < 30; ++i) {
  await page.keyboard.press(i % 2 ? '9' : 'x');
  await page.waitForTimeout(250);  // the refusal's tone has ended by then
}
const latencies = await page.evaluate(() => window.benchLatencies);

// The floor page's key to frame, after a key as the program's page.
await floorPage.keyboard.press('x');
await floorPage.evaluate(() => { window.benchLatencies = []; });
for (let i = 0; i < 30; ++i) {
  await floorPage.keyboard.press(i % 2 ? '9' : 'x');
  await floorPage.waitForTimeout(250);
}
const floorLatencies = await floorPage.evaluate(() => window.benchLatencies);

// The wait after a tone (a refused key), in turns with the floor page's,
// both pages open throughout; the audio context is suspended a second
// after the tone.
await page.keyboard.press('x');
await page.waitForTimeout(2000);
const afterTone = [];
for (let pair = 0; pair < 2; ++pair) {
  afterTone.push(await inTurns());
}

// On to a report page.
for (const key of '0000000'.split('')) await page.keyboard.press(key);
await page.keyboard.press('s');
await page.waitForFunction(() => window.chirovista.events().includes('key s'));
await page.waitForTimeout(2000);  // the page drawn, the idle point reached
waiting['report page'] = await inTurns();
await floorPage.close();
await browser.close();
await serving.terminate();

let raw = 0, gzip = 0;
for (const file of fs.readdirSync(site)) {
  const bytes = fs.readFileSync(path.join(site, file));
  raw += bytes.length;
  gzip += zlib.gzipSync(bytes, { level: 9 }).length;
}

const ms = (v) => `${v.toFixed(1)} ms`;
const cpu = (c) => `main thread ${c.main.toFixed(3)} %, all browser processes ${c.tree.toFixed(3)} % ` +
    `(${c.ours.toFixed(3)} % without the renderers that hold neither page) of a core`;
const beside = (ours, floor, wasm) => `floor page ${ms(median(floor))} ` +
    `(${(median(ours) / median(floor)).toFixed(2)} x); the floor page once the wasm has ` +
    `compiled ${ms(median(wasm))} (${(median(wasm) / median(floor)).toFixed(2)} x the floor page)`;
console.log(`first frame after navigation: median ${ms(median(firsts))}, worst ${ms(Math.max(...firsts))}; ` +
    beside(firsts, floorFirsts, wasmFirsts));
console.log(`first paint after navigation: median ${ms(median(paints))}, worst ${ms(Math.max(...paints))}; ` +
    beside(paints, floorPaints, wasmPaints));
const turns = (where, { page: p, floor: f }) => console.log(
    `CPU while waiting ${where}, in turns: the page ${cpu(p)}; ` +
    `the floor page ${cpu(f)} (all processes ${(p.tree - f.tree).toFixed(3)} %, without the ` +
    `other renderers ${(p.ours - f.ours).toFixed(3)} % of a core above it)`);
for (const [where, both] of Object.entries(waiting)) turns(`at the ${where}`, both);
for (const both of afterTone) turns('after a tone', both);
console.log(`key event to the frame showing it (${latencies.length} keys): ` +
    `median ${ms(median(latencies))}, p95 ${ms(p95(latencies))}; floor page ` +
    `median ${ms(median(floorLatencies))}, p95 ${ms(p95(floorLatencies))}`);
console.log(`the whole site: ${(raw / 1024).toFixed(0)} kB raw, ${(gzip / 1024).toFixed(0)} kB gzip`);
