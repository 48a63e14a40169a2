// Lighthouse (the npm package the lock file pins) with Debian's Chromium,
// as a desktop and as a throttled phone: accessibility, best practices and
// SEO at 100, performance at 90 or more (its figures in the test's output).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pageAddress, skipped, start, stop } from './harness.mjs';

before(start);
after(stop);

const here = path.dirname(new URL(import.meta.url).pathname);
const cli = path.join(here, 'node_modules', 'lighthouse', 'cli', 'index.js');

test('Lighthouse: accessibility, best practices and SEO 100, desktop and phone',
    { timeout: 300000 }, async (t) => {
      if (skipped) return t.skip(skipped);
      if (!fs.existsSync(cli)) return t.skip('lighthouse is not installed (npm ci)');
      const chromium = process.env.CHROMIUM ||
          execFileSync('sh', ['-c', 'command -v chromium || true']).toString().trim();
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'chirovista-lighthouse-'));
      t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
      for (const form of ['desktop', 'mobile']) {
        const report = path.join(dir, `${form}.json`);
        const run = spawnSync(process.execPath, [cli, pageAddress(), '--quiet',
          ...(form === 'desktop' ? ['--preset=desktop'] : []),
          '--only-categories=performance,accessibility,best-practices,seo',
          // As root (a container) Chromium runs only without its sandbox.
          `--chrome-flags=--headless=new --disable-gpu --no-first-run${
            process.getuid() === 0 ? ' --no-sandbox' : ''}`,
          '--output=json', `--output-path=${report}`],
        { env: { ...process.env, CHROME_PATH: chromium, HOME: dir }, encoding: 'utf8',
          timeout: 120000 });
        assert.equal(run.status, 0, run.stderr);
        const { categories } = JSON.parse(fs.readFileSync(report, 'utf8'));
        const score = (id) => Math.round(categories[id].score * 100);
        t.diagnostic(`${form}: ${Object.keys(categories).map((id) => `${id} ${score(id)}`).join(', ')}`);
        for (const id of ['accessibility', 'best-practices', 'seo']) {
          assert.equal(score(id), 100, `${form}: ${id}`);
        }
        assert.ok(score('performance') >= 90, `${form}: performance ${score('performance')}`);
      }
    });
