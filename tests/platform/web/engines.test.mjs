// The same reading in the other two browser engines: Firefox (Debian's
// firefox-esr, driven by puppeteer-core over WebDriver BiDi) and WebKit
// (Debian's WebKitWebDriver with MiniBrowser, plain W3C WebDriver calls,
// under an X server of the test's own). At every idle point the frame must
// be the headless trace's, and the events and printed bytes the headless
// run's. An engine that is not installed, or cannot start here, is skipped
// with the reason.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import puppeteer from 'puppeteer-core';
import os from 'node:os';
import path from 'node:path';
import { READING_PATH, headless, pageAddress, pdfWords, sheetWords, start, stop,
  walkReadingPath } from './harness.mjs';

before(start);
after(stop);

const FRAME_HASH = `return crypto.subtle.digest('SHA-256', window.chirovista.frame())
    .then((d) => [...new Uint8Array(d)].map((b) => b.toString(16).padStart(2, '0')).join(''));`;
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Firefox: a page of puppeteer's.
async function firefox() {
  const executable = '/usr/bin/firefox-esr';
  if (!fs.existsSync(executable)) throw new Error('firefox-esr is not installed');
  const browser = await puppeteer.launch({ browser: 'firefox', executablePath: executable,
    headless: true });
  const page = await browser.newPage();
  return {
    open: (url) => page.goto(url),
    run: (body) => page.evaluate(new Function(body)),
    press: (key) => page.keyboard.press(key),
    click: (selector) => page.click(selector),
    pdf: () => page.pdf({ preferCSSPageSize: true }),
    close: () => browser.close(),
  };
}

// WebKit: W3C WebDriver over HTTP, as any client speaks it.
const WEBDRIVER_KEYS = { Enter: '\uE007', Escape: '\uE00C', F1: '\uE031' };
async function webkit() {
  const binary = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
  for (const needed of ['/usr/bin/WebKitWebDriver', binary, '/usr/bin/Xvfb']) {
    if (!fs.existsSync(needed)) throw new Error(`${needed} is not installed`);
  }
  const processes = [];
  const xvfb = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
      { stdio: ['ignore', 'pipe', 'ignore'] });
  processes.push(xvfb);
  const display = await new Promise((resolve, reject) => {
    xvfb.stdout.once('data', (line) => resolve(`:${line.toString().trim()}`));
    xvfb.once('exit', () => reject(new Error('Xvfb did not start')));
  });
  const port = 20000 + Math.floor(Math.random() * 20000);
  processes.push(spawn('WebKitWebDriver', [`--port=${port}`],
      { stdio: 'ignore', env: { ...process.env, DISPLAY: display } }));
  const stopAll = () => processes.forEach((p) => p.kill());
  const call = async (method, where, body) => {
    const response = await fetch(`http://127.0.0.1:${port}${where}`, { method,
      headers: { 'content-type': 'application/json' }, body: body && JSON.stringify(body) });
    const { value } = await response.json();
    if (value && value.error) throw new Error(`WebDriver ${where}: ${value.error}: ${value.message}`);
    return value;
  };
  let session;
  for (let tries = 0; !session; ++tries) {
    try {
      session = await call('POST', '/session', { capabilities: { alwaysMatch: {
        'webkitgtk:browserOptions': { binary, args: ['--automation'] } } } });
    } catch (error) {
      if (tries > 100 || !String(error.cause || error).includes('ECONNREFUSED')) {
        stopAll();
        throw error;
      }
      await pause(100);
    }
  }
  const at = `/session/${session.sessionId}`;
  return {
    open: (url) => call('POST', `${at}/url`, { url }),
    run: (body) => call('POST', `${at}/execute/async`, { args: [],
      script: `const done = arguments[0]; Promise.resolve().then(() => { ${body} }).then(done);` }),
    press: (key) => {
      const value = WEBDRIVER_KEYS[key] || key;
      return call('POST', `${at}/actions`, { actions: [{ type: 'key', id: 'keyboard',
        actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] }] });
    },
    click: async (selector) => {
      const element = await call('POST', `${at}/element`, { using: 'css selector', value: selector });
      await call('POST', `${at}/element/${Object.values(element)[0]}/click`, {});
    },
    close: async () => {
      await call('DELETE', at).catch(() => {});
      stopAll();
    },
  };
}

async function waitFor(engine, condition, seconds = 20) {
  for (const end = Date.now() + seconds * 1000; Date.now() < end; await pause(50)) {
    if (await engine.run(`return !!(${condition});`)) return;
  }
  throw new Error(`waited ${seconds} s for ${condition}`);
}

for (const [name, make] of [['Firefox', firefox], ['WebKit', webkit]]) {
  test(`${name}: the page is the program, frame for frame`, async (t) => {
    let engine;
    try {
      engine = await make();
    } catch (error) {
      return t.skip(`${name} cannot start here: ${error.message.split('\n')[0]}`);
    }
    try {
      const expected = headless(`engine-${name}`, READING_PATH.map(([, s]) => s).join(''));
      await engine.open(pageAddress());
      const at = async (n, what) => {
        await waitFor(engine, `window.chirovista && (window.chirovista.idle >= ${n} || window.chirovista.ended)`);
        assert.equal(await engine.run(FRAME_HASH), expected.screens[n - 1], `${name}: screen ${n} (${what})`);
      };
      await walkReadingPath({ at, screens: expected.screens.length,
        press: (key) => engine.press(key),
        setPrinter: async (position) => {
          await engine.click(`input[name="printer"][value="${position}"]`);
          await engine.click('#screen');
        } });
      await waitFor(engine, 'window.chirovista.ended');
      assert.equal(await engine.run(FRAME_HASH), expected.screens.at(-1), `${name}: the last screen`);
      assert.deepEqual(await engine.run('return window.chirovista.events();'), expected.events);
      const printed = Buffer.from(await engine.run('return [...window.chirovista.printout()];'));
      assert.ok(printed.equals(expected.printed), `${name}: the printed bytes`);
    } finally {
      await engine.close();
    }
  });
}

// Firefox's printing: a page for each sheet, no blank one before the
// first, every word at its row and column of the Letter sheet.
test('Firefox: printed, each sheet is a page of the paper, its words in place', async (t) => {
  let engine;
  try {
    engine = await firefox();
  } catch (error) {
    return t.skip(`Firefox cannot start here: ${error.message.split('\n')[0]}`);
  }
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'chirovista-firefox-print-'));
  try {
    const marks = '1234567012345678012345678901234012345670123450123450123450';
    await engine.open(pageAddress('&keys=' + encodeURIComponent(`{Enter}${marks}P{Enter}N`)));
    await waitFor(engine, 'window.chirovista && window.chirovista.ended', 60);
    const sheets = await engine.run(
        "return [...document.querySelectorAll('.sheet')].map((p) => p.textContent);");
    assert.ok(sheets.length >= 2, 'a printout of pages enough');
    const file = path.join(dir, 'printed.pdf');
    fs.writeFileSync(file, await engine.pdf());
    const pages = pdfWords(file);
    assert.equal(pages.length, sheets.length, 'a page for each sheet');
    pages.forEach((page, i) => {
      assert.ok(Math.abs(page.width - 612) < 1 && Math.abs(page.height - 792) < 1,
          `page ${i + 1} is ${page.width} x ${page.height}`);
      const placed = page.words.map((w) =>
        `${Math.floor(w.y / 12)}:${Math.round((w.x - 18) / 7.2)}:${w.text}`);
      assert.deepEqual(placed, sheetWords(sheets[i]), `the words of page ${i + 1}`);
    });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
    await engine.close();
  }
});
