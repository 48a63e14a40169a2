// Whether a returning visitor has a new build at the first visit after it
// is written, for each host and browser: the site's own server, Python's
// http.server and nginx with its defaults; Chromium and Firefox; the next
// build written 0.2 s, 2 s or 65 s after the visitor's last visit, or
// within the same second as it. Each cell is a site copy, a server and a
// browser profile of its own; a cell passes when the visit after the
// rewrite shows the new build. Not a test: it prints the table.
// Usage: node bench/update_table.mjs [SITE_DIR]   (after scripts/build-web.sh
// and npm ci in tests/platform/web; nginx and firefox-esr where they are)
import { createRequire } from 'node:module';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const require = createRequire(path.join(root, 'tests/platform/web/package.json'));
const { chromium } = require('playwright-core');
const puppeteer = require('puppeteer-core');
// Written now, not with the old dates.
const { nextBuild } = await import(path.join(root, 'tests/platform/web/next_build.mjs'));
const built = path.resolve(process.argv[2] || path.join(root, 'build-web/site'));
const has = (tool) => execFileSync('sh', ['-c', `command -v ${tool} || true`]).toString().trim();
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'chirovista-update-'));
const asRoot = process.getuid?.() === 0;

const freePort = () => new Promise((resolve) => {
  const probe = net.createServer().listen(0, '127.0.0.1', () => {
    const { port } = probe.address();
    probe.close(() => resolve(port));
  });
});

// ---- The hosts. Each serves `dir` and gives its address and a stop. ----
const HOSTS = {
  'serve-web.py': async (dir) => {
    const server = spawn('python3', [path.join(root, 'scripts/serve-web.py'), dir, '0'],
      { stdio: ['ignore', 'pipe', 'ignore'] });
    const base = await new Promise((resolve) => server.stdout.once('data', (l) => resolve(l.toString().trim())));
    return { base, stop: () => server.kill() };
  },
  'http.server': async (dir) => {
    const port = await freePort();
    const server = spawn('python3', ['-m', 'http.server', '-b', '127.0.0.1', String(port)],
      { cwd: dir, stdio: 'ignore' });
    await waitForPort(port);
    return { base: `http://127.0.0.1:${port}/`, stop: () => server.kill() };
  },
  nginx: async (dir) => {
    const port = await freePort();
    const prefix = fs.mkdtempSync(path.join(work, 'nginx-'));
    const types = fs.existsSync('/etc/nginx/mime.types') ? 'include /etc/nginx/mime.types;' : '';
    // Its defaults: no caching or compression of ours, only a root.
    fs.writeFileSync(path.join(prefix, 'nginx.conf'), `daemon off; pid ${prefix}/pid;
      error_log ${prefix}/error.log; ${asRoot ? 'user root;' : ''}
      events {} http { ${types} types { application/wasm wasm; application/manifest+json webmanifest; }
        access_log off; client_body_temp_path ${prefix}/body; proxy_temp_path ${prefix}/proxy;
        fastcgi_temp_path ${prefix}/fastcgi; uwsgi_temp_path ${prefix}/uwsgi; scgi_temp_path ${prefix}/scgi;
        server { listen 127.0.0.1:${port}; root ${dir}; } }`);
    const server = spawn(has('nginx') || '/usr/sbin/nginx', ['-p', prefix, '-c', path.join(prefix, 'nginx.conf')],
      { stdio: 'ignore' });
    await waitForPort(port);
    return { base: `http://127.0.0.1:${port}/`, stop: () => server.kill() };
  },
};

async function waitForPort(port) {
  for (let i = 0; i < 100; ++i) {
    const open = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1', () => { socket.end(); resolve(true); });
      socket.on('error', () => resolve(false));
    });
    if (open) return;
    await pause(50);
  }
  throw new Error(`nothing listens on ${port}`);
}

// ---- The browsers. Each opens a profile of its own and gives a page. ----
const BROWSERS = {
  Chromium: async () => {
    const browser = await chromium.launch({ executablePath: has('chromium'), headless: true,
      args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync'] });
    const page = await (await browser.newContext()).newPage();
    return { page, close: () => browser.close() };
  },
  Firefox: async () => {
    const browser = await puppeteer.launch({ browser: 'firefox', executablePath: has('firefox-esr'),
      headless: true });
    const page = await browser.newPage();
    return { page, close: () => browser.close() };
  },
};

const running = () => window.chirovista && window.chirovista.idle >= 1;

async function cell(host, browserName, delay) {
  const dir = fs.mkdtempSync(path.join(work, 'site-'));
  fs.cpSync(built, dir, { recursive: true });
  const server = await HOSTS[host](dir);
  const { page, close } = await BROWSERS[browserName]();
  try {
    await page.goto(server.base);
    await page.waitForFunction(running, { timeout: 30000 });
    await page.evaluate(() => navigator.serviceWorker.ready);
    if (delay === 'same second') {
      // The last visit just after a second begins, the rewrite within it.
      await pause(1000 - (Date.now() % 1000) + 20);
    }
    await page.goto(server.base);
    await page.waitForFunction(running, { timeout: 30000 });
    const second = Math.floor(Date.now() / 1000);
    if (delay !== 'same second') await pause(delay * 1000);
    nextBuild(dir);
    const within = Math.floor(Date.now() / 1000) === second;
    await page.goto(server.base);
    await page.waitForFunction(running, { timeout: 30000 });
    const title = await page.evaluate(() => document.title);
    if (delay === 'same second' && !within) return 'missed the second';
    return title.startsWith('Next build: ') ? 'new' : 'OLD';
  } catch (error) {
    return `failed: ${String(error.message).split('\n')[0].slice(0, 60)}`;
  } finally {
    await close();
    server.stop();
  }
}

const hosts = Object.keys(HOSTS).filter((h) => h !== 'nginx' || has('nginx') || fs.existsSync('/usr/sbin/nginx'));
const browsers = Object.keys(BROWSERS).filter((b) => b !== 'Firefox' || has('firefox-esr'));
const delays = [0.2, 2, 65, 'same second'];
const results = new Map();
// The cells of one delay at once: the 65 s ones wait side by side.
for (const delay of delays) {
  await Promise.all(hosts.flatMap((host) => browsers.map(async (b) => {
    results.set(`${host} ${b} ${delay}`, await cell(host, b, delay));
  })));
}
const header = ['host', 'browser', ...delays.map((d) => (typeof d === 'number' ? `${d} s` : d))];
console.log(`| ${header.join(' | ')} |\n|${header.map(() => ' --- ').join('|')}|`);
for (const host of hosts) {
  for (const b of browsers) {
    console.log(`| ${host} | ${b} | ${delays.map((d) => results.get(`${host} ${b} ${d}`)).join(' | ')} |`);
  }
}
fs.rmSync(work, { recursive: true, force: true });
