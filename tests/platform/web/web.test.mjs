// The web edition in a real browser (Debian's Chromium, driven by
// playwright-core), typed at with real key events. At every idle point its
// frame must equal the headless trace's picture for the same keys, and its
// screen text the trace's text; its events and printed bytes must equal the
// headless run's. Run by test.sh, with CHIROVISTA_BINARY and CHIROVISTA_SITE.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { READING_PATH, browser, frameHash, headless, openPage, pageAddress, pdfWords, screenText,
  sheetWords, skipped,
  start, stop, walkReadingPath,
  wordRows } from './harness.mjs';

before(start);
after(stop);


test('the page is the program, frame for frame', async (t) => {
  if (skipped) return t.skip(skipped);
  const script = READING_PATH.map(([, s]) => s).join('');
  const expected = headless('path', script);
  const { page, problems } = await openPage();
  let previous = [];
  const at = async (n, what) => {
    await page.waitForFunction((k) => window.chirovista.idle >= k || window.chirovista.ended, n);
    assert.equal(await frameHash(page), expected.screens[n - 1], `screen ${n} (${what})`);
    // The screen as text, and the news of what changed in it.
    const rows = wordRows(expected.texts[n - 1]);
    assert.deepEqual(await screenText(page), rows, `text of screen ${n} (${what})`);
    const changed = rows.filter((row, i) => previous[i] !== row);
    const news = (await page.evaluate(() => window.chirovista.news())).join('\n');
    for (const row of changed.slice(0, 3)) {
      assert.ok(news.includes(row), `news of screen ${n} (${what}) lacks ${row}`);
    }
    previous = rows;
  };
  await walkReadingPath({ at, screens: expected.screens.length,
    press: (key) => page.keyboard.press(key),
    setPrinter: async (position) => {
      await page.check(`input[name="printer"][value="${position}"]`);
      await page.click('#screen');
    } });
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
  // Sheets of 66 lines, made of the printout's lines and nothing else.
  const sheets = await page.locator('.sheet').allTextContents();
  const lines = expected.printed.toString('latin1').split('\r\n');
  assert.equal(sheets.length, Math.ceil((lines.length - 1) / 66));
  assert.deepEqual(sheets[0].split('\n'), lines.slice(0, 66));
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

test('the audio context is made for the first tone, runs while a tone sounds, and sleeps while the page waits', async (t) => {
  if (skipped) return t.skip(skipped);
  // The page's context watched; made suspended, as some browsers make one.
  const { page, problems } = await openPage('', undefined, () => {
    const Real = window.AudioContext;
    window.tonesStarted = 0;
    window.AudioContext = class extends Real {
      constructor(...args) {
        super(...args);
        window.audioContext = this;
        this.suspend();
      }
      createOscillator() {
        window.tonesStarted += 1;
        return super.createOscillator();
      }
    };
  });
  const state = () => page.evaluate(() => window.audioContext && window.audioContext.state);
  const waitState = (wanted) => page.waitForFunction(
      (s) => window.audioContext && window.audioContext.state === s, wanted, { timeout: 5000 });
  // The life menu: no tone, so no context yet (making one starts the
  // browser's audio service).
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.chirovista.idle >= 2);
  assert.equal(await page.evaluate(() => window.audioContext === undefined), true);
  await page.keyboard.press('x');      // refused: a tone
  await waitState('running');
  assert.equal(await page.evaluate(() => window.tonesStarted), 1);
  // Suspended again about a second after the tone's end, and it stays so.
  const toneAt = Date.now();
  await waitState('suspended');
  const slept = Date.now() - toneAt;
  assert.ok(slept >= 900 && slept < 3000, `suspended ${slept} ms after the tone`);
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.equal(await state(), 'suspended');
  assert.deepEqual(problems, []);
  await page.close();
});

test('printed from the browser, each sheet is a page of the paper, its words in place', async (t) => {
  if (skipped) return t.skip(skipped);
  const marks = '1234567012345678012345678901234012345670123450123450123450';
  const script = `{Enter}${marks}P{Enter}Y{Enter}00000000P{Enter}N`;
  const { page, problems } = await openPage('&keys=' + encodeURIComponent(script), undefined,
      () => { window.print = () => {}; });  // the dialog is the browser's
  await page.waitForFunction(() => window.chirovista.ended, null, { timeout: 60000 });
  const printouts = await page.locator('.printout').evaluateAll((sections) =>
    sections.map((s) => [...s.querySelectorAll('.sheet')].map((p) => p.textContent)));
  assert.equal(printouts.length, 2);
  assert.ok(printouts[0].length >= 2, 'the first printout has pages enough');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'chirovista-print-'));
  t.after(() => (process.env.KEEP_PRINT_DIR ? null : fs.rmSync(dir, { recursive: true, force: true })));
  const papers = [
    { size: 'letter', width: 612, height: 792, left: 18, top: 0 },
    { size: 'a4', width: 595.28, height: 841.89, left: (595.28 - 576) / 2, top: (841.89 - 792) / 2 },
  ];
  const placed = (pdfPage, paper) => pdfPage.words.map((w) =>
    `${Math.floor((w.y - paper.top) / 12)}:${Math.round((w.x - paper.left) / 7.2)}:${w.text}`);
  for (const paper of papers) {
    await page.emulateMedia({ media: 'screen' });
    await page.check(`input[name="paper-size"][value="${paper.size}"]`);
    await page.emulateMedia({ media: 'print' });
    const file = path.join(dir, `${paper.size}.pdf`);
    fs.writeFileSync(file, await page.pdf({ preferCSSPageSize: true }));
    const pages = pdfWords(file);
    const sheets = printouts.flat();
    assert.equal(pages.length, sheets.length, `${paper.size}: a page for each sheet`);
    pages.forEach((pdfPage, i) => {
      assert.ok(Math.abs(pdfPage.width - paper.width) < 1 && Math.abs(pdfPage.height - paper.height) < 1,
          `${paper.size}: page ${i + 1} is ${pdfPage.width} x ${pdfPage.height}`);
      assert.deepEqual(placed(pdfPage, paper), sheetWords(sheets[i]),
          `${paper.size}: the words of page ${i + 1} at their rows and columns`);
    });
  }
  // One printout printed alone.
  await page.emulateMedia({ media: 'screen' });
  await page.getByRole('button', { name: 'Print printout 2' }).click();
  await page.emulateMedia({ media: 'print' });
  const alone = path.join(dir, 'alone.pdf');
  fs.writeFileSync(alone, await page.pdf({ preferCSSPageSize: true }));
  const pages = pdfWords(alone);
  assert.equal(pages.length, printouts[1].length, 'printout 2 alone');
  assert.deepEqual(placed(pages[0], papers[1]), sheetWords(printouts[1][0]));
  assert.deepEqual(problems, []);
  await page.close();
});

test("the browser's shortcuts stay the browser's; keys from the page reach the program", async (t) => {
  if (skipped) return t.skip(skipped);
  const { page, problems } = await openPage('', undefined, () => {
    // What the page left of each key to the browser; the browser is then
    // kept from acting (no reload, no dialog) so that the test goes on.
    window.keysLeft = [];
    window.addEventListener('keydown', (e) => {
      window.keysLeft.push([e.key, e.ctrlKey, e.defaultPrevented]);
      e.preventDefault();
    });
  });
  const programKeys = () => page.evaluate(() =>
    window.chirovista.events().filter((l) => l.startsWith('key ')));
  for (const key of ['Control+r', 'Control+p', 'Control+f', 'Control+d', 'Control+s',
    'Alt+f', 'F5', 'F11', 'F12']) {
    await page.keyboard.press(key);
  }
  const left = await page.evaluate(() => window.keysLeft);
  assert.ok(left.length >= 9, JSON.stringify(left));
  assert.deepEqual(left.filter(([, , prevented]) => prevented), [], 'none taken by the page');
  assert.deepEqual(await programKeys(), [], 'none typed into the program');
  // A click on the page's margin takes the focus from the screen: the next
  // key still reaches the program, and the screen has the focus again.
  await page.mouse.click(2, 2);
  assert.ok(await page.evaluate(() => document.activeElement === document.body),
      'the focus left the screen');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.chirovista.events().includes('key {Enter}'));
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  // In a control, the page says how to give the screen the keys back.
  await page.focus('#mute');
  await page.keyboard.press('3');
  assert.match(await page.locator('#status').textContent(), /click the screen/);
  assert.deepEqual(problems, []);
  await page.close();
});

test('a program that cannot load, and a link it cannot read, say so with a way on', async (t) => {
  if (skipped) return t.skip(skipped);
  const context = await browser.newContext();
  const page = await context.newPage();
  const uncaught = [];
  page.on('pageerror', (e) => uncaught.push(String(e)));
  await page.route('**/chirovista.*.wasm', (route) => route.abort());
  await page.goto(pageAddress());
  await page.waitForFunction(() => window.chirovista && window.chirovista.ended);
  assert.match(await page.locator('#status').textContent(), /could not be loaded/);
  assert.ok(await page.locator('#try-again').isVisible());
  assert.deepEqual(uncaught, []);
  // Unblocked, Try again loads it.
  await page.unroute('**/chirovista.*.wasm');
  await page.click('#try-again');
  await page.waitForFunction(() => window.chirovista && window.chirovista.idle >= 1);
  // A bad link: its problem, and Start again without it.
  await page.goto(pageAddress('&keys=' + encodeURIComponent('{Nope}')));
  await page.waitForFunction(() => window.chirovista && window.chirovista.ended);
  assert.match(await page.locator('#status').textContent(), /The program ended: .*Nope/);
  await page.click('#restart');
  await page.waitForFunction(() => window.chirovista && window.chirovista.idle >= 1 &&
      !new URL(location.href).searchParams.has('keys'));
  await context.close();
});

test('served compressed, installable, and open offline after one visit', async (t) => {
  if (skipped) return t.skip(skipped);
  const context = await browser.newContext();
  const first = await context.newPage();
  const served = new Map();
  first.on('response', (r) => served.set(r.url().split('/').pop().split('?')[0]
    .replace(/\.[0-9a-f]{16}(?=\.)/, ''),
    { type: r.headers()['content-type'], encoding: r.headers()['content-encoding'] }));
  await first.goto(pageAddress());
  await first.waitForFunction(() => window.chirovista && window.chirovista.idle >= 1);
  assert.deepEqual(served.get('chirovista.wasm'), { type: 'application/wasm', encoding: 'gzip' });
  assert.equal(served.get('main.js').encoding, 'gzip');
  await context.close();
  const { page, problems } = await openPage();
  const cdp = await page.context().newCDPSession(page);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  // The test's browser context is a private one, where nothing installs.
  assert.deepEqual(installabilityErrors.filter((e) => e.errorId !== 'in-incognito'), []);
  // The site kept by the service worker, which then serves the page.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.reload();
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  await page.context().setOffline(true);
  await page.goto(pageAddress('&keys=' + encodeURIComponent('{Enter}')));
  await page.waitForFunction(() => window.chirovista && window.chirovista.idle >= 2);
  assert.ok((await page.evaluate(() => window.chirovista.events())).includes('key {Enter}'));
  await page.context().setOffline(false);
  assert.deepEqual(problems, []);
  await page.close();
});

test('the paper stays across visits until Clear paper; the link plays the reading again', async (t) => {
  if (skipped) return t.skip(skipped);
  const script = '{Enter}00000000P{Enter}';
  const expected = headless('link', script);
  const { page, problems } = await openPage('&keys=' + encodeURIComponent(script));
  await page.waitForFunction((k) => window.chirovista.idle >= k, expected.screens.length - 1,
      { timeout: 20000 });
  const sheets = await page.locator('.sheet').allTextContents();
  assert.ok(sheets.length >= 1);
  const frame = await frameHash(page);
  const link = await page.locator('#reading-link').getAttribute('href');
  assert.match(link, /keys=.*&date=1991-03-07/);
  // Another visit: the paper is there, numbered as it was.
  await page.goto(pageAddress());
  await page.waitForFunction(() => window.chirovista && window.chirovista.idle >= 1);
  assert.deepEqual(await page.locator('.sheet').allTextContents(), sheets);
  assert.match(await page.locator('#printouts').innerText(), /Printout 1,/);
  // The link, opened afresh elsewhere: the same screen and the same paper.
  const other = await (await browser.newContext()).newPage();
  await other.goto(link);
  await other.waitForFunction((k) => window.chirovista && window.chirovista.idle >= k,
      expected.screens.length - 1, { timeout: 20000 });
  assert.equal(await frameHash(other), frame);
  assert.deepEqual(await other.locator('.sheet').allTextContents(), sheets);
  await other.context().close();
  // Cleared, it is gone for good.
  await page.click('#clear-paper');
  assert.equal(await page.locator('.printout').count(), 0);
  await page.goto(pageAddress());
  await page.waitForFunction(() => window.chirovista && window.chirovista.idle >= 1);
  assert.equal(await page.locator('.printout').count(), 0);
  assert.deepEqual(problems, []);
  await page.close();
});

test('the screen and its keys in view on a phone either way, no scrolling at first, a printout announced in view', async (t) => {
  if (skipped) return t.skip(skipped);
  const inView = (page, selector) => page.locator(selector).evaluate((e) => {
    const r = e.getBoundingClientRect();
    return r.width > 0 && r.top >= 0 && r.bottom <= window.innerHeight && r.right <= window.innerWidth;
  });
  for (const viewport of [{ width: 844, height: 390 }, { width: 390, height: 844 }]) {
    const context = await browser.newContext({ viewport, isMobile: true, hasTouch: true });
    const phone = await context.newPage();
    await phone.goto(pageAddress());
    await phone.waitForFunction(() => window.chirovista && window.chirovista.idle >= 1);
    for (const selector of ['#screen', '#touch-keys']) {
      assert.ok(await inView(phone, selector), `${selector} in view at ${viewport.width} x ${viewport.height}`);
    }
    // A finger's size: 44 x 44 CSS pixels at least, every touch key.
    const small = await phone.locator('#touch-keys button').evaluateAll((keys) => keys
        .map((k) => k.getBoundingClientRect())
        .filter((r) => r.width < 44 || r.height < 44).length);
    assert.equal(small, 0, `touch keys under 44 x 44 at ${viewport.width} x ${viewport.height}`);
    assert.ok(await phone.locator('#touch-keys button').count() >= 18);
    // Held sideways, the controls are beside the screen: the first in view,
    // the rest (a finger's size too, which takes more height than there
    // is) a scroll away, none cut at the side.
    if (viewport.width > viewport.height) {
      assert.ok(await inView(phone, '#fullscreen'), '#fullscreen in view at 844 x 390');
      for (const id of ['fullscreen', 'mute', 'text-view', 'printer', 'paper-size', 'copy-link']) {
        await phone.locator(`#${id}`).scrollIntoViewIfNeeded();
        assert.ok(await inView(phone, `#${id}`), `#${id} in view at 844 x 390`);
        assert.ok(await phone.locator(`#${id}`).evaluate((e) =>
          e.getBoundingClientRect().left >= document.getElementById('picture')
              .getBoundingClientRect().right), `#${id} beside the screen at 844 x 390`);
      }
    }
    await context.close();
  }
  const { page, problems } = await openPage('&keys=' + encodeURIComponent('{Enter}00000000P{Enter}'),
      { width: 1280, height: 800 });
  assert.ok(await page.evaluate(() => document.documentElement.scrollHeight <= window.innerHeight),
      'no scrolling at first load');
  await page.waitForFunction(() => document.getElementById('printout-notice').textContent !== '',
      null, { timeout: 20000 });
  assert.match(await page.locator('#printout-notice').textContent(), /^Printout 1 is on the paper: \d+ pages?$/);
  assert.ok(await inView(page, '#printout-notice a'));
  await page.click('#printout-notice a');
  await page.waitForFunction(() => {
    const r = document.getElementById('printout-1').getBoundingClientRect();
    return r.top > -1 && r.top < window.innerHeight;  // scrolled to, to the subpixel
  });
  assert.deepEqual(problems, []);
  await page.close();
});
