import { chromium } from 'playwright-core';
import { spawn } from 'node:child_process';
const server = spawn('python3', ['../../../scripts/serve-web.py', process.env.CHIROVISTA_SITE, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
const base = await new Promise((r) => server.stdout.once('data', (l) => r(l.toString().trim())));
const b = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true });
for (const [w, h, phone, scale] of [[1280, 900, false, 1], [390, 844, true, 3], [412, 823, true, 2.6], [844, 390, true, 3], [422, 195, true, 2], [1024, 768, true, 1]]) {
  const c = await b.newContext({ viewport: { width: w, height: h }, isMobile: phone, hasTouch: phone, deviceScaleFactor: scale });
  const p = await c.newPage();
  await p.goto(base + '?date=1991-03-07');
  await p.waitForFunction(() => window.chirovista && window.chirovista.idle >= 1);
  await p.waitForTimeout(300);
  const r = await p.evaluate(() => {
    const out = [];
    for (const e of document.querySelectorAll('button, a, label, #printer, #paper-size, canvas')) {
      const b = e.getBoundingClientRect();
      if (b.width === 0) continue;
      out.push(`${e.id || e.textContent.trim().slice(0, 12)} ${b.width.toFixed(1)}x${b.height.toFixed(1)} @${b.left.toFixed(0)},${b.top.toFixed(0)}`);
    }
    const cv = document.getElementById('picture');
    return { sw: document.documentElement.scrollWidth, cw: document.documentElement.clientWidth, canvas: `${cv.width}x${cv.height}`, out: out.join('; ') };
  });
  console.log(w, h, JSON.stringify(r));
  await c.close();
}
await b.close(); server.kill();
