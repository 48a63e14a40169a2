// The page for everyone: no WCAG 2.1 A or AA violation that axe-core finds,
// the picture named by what it shows, the screen's text and the paper as
// text, every control reachable by Tab and the focus never trapped, and a
// page that fits 320 CSS pixels. Run by test.sh.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { browser, focusedOn, openPage, pageAddress, printerAt, screenText, skipped, start, stop }
  from './harness.mjs';

const require = createRequire(import.meta.url);
const { default: AxeBuilder } = await import('@axe-core/playwright');
const shots = process.env.CHIROVISTA_SCREENSHOTS;

before(start);
after(stop);

const idleAt = (page, n) => page.waitForFunction((k) => window.chirovista.idle >= k, n);
const idle = (page) => page.evaluate(() => window.chirovista.idle);

async function violations(page) {
  const result = await new AxeBuilder({ page })
      .withTags(['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa']).analyze();
  return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`);
}

test('no WCAG 2.1 A or AA violations at the title, a menu, a report page and with paper', async (t) => {
  if (skipped) return t.skip(skipped);
  const { page, problems } = await openPage();
  assert.deepEqual(await violations(page), [], 'the title screen');
  await page.keyboard.press('Enter');
  await idleAt(page, 2);
  assert.deepEqual(await violations(page), [], 'the life-line menu');
  for (const key of '00000000s') await page.keyboard.press(key);
  await idleAt(page, 11);
  assert.deepEqual(await violations(page), [], 'a report page');
  for (let i = 0; i < 9; ++i) await page.keyboard.press('Enter');
  await page.keyboard.press('p');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelectorAll('.sheet').length > 0);
  assert.deepEqual(await violations(page), [], 'a printout on the paper');
  assert.match(await page.locator('#printouts h3').first().textContent(), /^Printout 1, \d+ pages?$/);
  assert.deepEqual(problems, []);
  await page.close();
});

test('in the life-line menu the page says what the screen shows', async (t) => {
  if (skipped) return t.skip(skipped);
  const { page } = await openPage();
  await page.keyboard.press('Enter');
  await idleAt(page, 2);
  const snapshot = await page.locator('body').ariaSnapshot();
  assert.match(snapshot, /img "The drawn left hand, with the life line highlighted"/);
  for (const name of ['Full screen', 'Mute', 'Start again']) {
    if (name === 'Start again') continue;  // shown only once the program ends
    assert.match(snapshot, new RegExp(`button "${name}"`));
  }
  assert.match(snapshot, /radiogroup "Printer"|group "Printer"/);
  const text = (await screenText(page)).join('\n');
  for (const option of ['1) LONG AND CLEARLY MARKED', '2) SHORT AND STRONG',
    '3) DOUBLE OR TRIPLE LIFE LINE', '4) LONG OR SHORT BUT WAVERY', '5) CHAINED LIFE LINE',
    '6) A BREAK IN LIFE LINE', '7) A CROSS ON THE LIFE LINE']) {
    assert.ok(text.includes(option), `the screen text lacks ${option}`);
  }
  // A refused key: the news is the rows that changed, not the whole menu.
  await page.keyboard.press('x');
  await idleAt(page, 3);
  const news = await page.locator('#screen-news').textContent();
  assert.match(news, /INVALID OPTION/);
  assert.ok(!news.includes('LIFE-LINE MENU'), news);
  // Keys that change nothing are said to be heard: a pick again, a key the
  // prompt does not name. The picture is named, not described by the text.
  const newsAfter = async (key, n) => {
    await page.keyboard.press(key);
    await idleAt(page, n);
    return page.locator('#screen-news').textContent();
  };
  await newsAfter('Enter', 4);
  assert.equal(await newsAfter('4', 5), 'LONG OR SHORT BUT WAVERY');
  assert.equal(await newsAfter('4', 6), '4 already taken');
  assert.equal(await page.locator('#picture').getAttribute('aria-describedby'), null);
  for (const key of '00000000') await page.keyboard.press(key);
  await idleAt(page, 14);
  assert.equal(await newsAfter('Enter', 15), 'Enter ignored');
  // The same key again is news again: the live region's text changes (by a
  // trailing no-break space), so that a screen reader says it each time.
  assert.equal(await newsAfter('Enter', 16), 'Enter ignored\u00a0');
  assert.equal(await newsAfter('Enter', 17), 'Enter ignored');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.chirovista.ended);
  assert.equal(await page.locator('#screen-news').textContent(), '', 'the news emptied at the end');
  assert.match(await page.locator('#status').textContent(), /Press Enter .*to start again/);
  // Enter in the key field starts again, as the notice says.
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => !window.chirovista.ended && window.chirovista.idle >= 1);
  assert.equal(await page.locator('#restart').isHidden(), true);
  await page.close();
});

test('the printer switch keeps the focus; full screen keeps the screen\'s text; sheets have headings', async (t) => {
  if (skipped) return t.skip(skipped);
  const { page, problems } = await openPage();
  const focused = () => focusedOn(page);
  const checked = () => printerAt(page);
  await page.focus('input[name="printer"][value="0"]');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  assert.equal(await checked(), '2');
  assert.equal(await focused(), 'printer:2', 'the arrows stay on the switch');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowLeft');
  assert.equal(await checked(), '0');
  assert.equal(await idle(page), 1, 'no arrow reached the program');
  // A screen reader's browse mode: the focus on nothing, its caret on a
  // position's words. Space there moves the switch, which takes the focus;
  // a key on nothing in particular is not the program's.
  const caretOn = (words) => page.evaluate((w) => {
    document.activeElement.blur();
    const label = [...document.querySelectorAll('#printer label')].find((e) => e.textContent === w);
    document.getSelection().collapse(label.lastChild, 1);
  }, words);
  await caretOn('off line');
  await page.keyboard.press(' ');
  assert.equal(await checked(), '1');
  assert.equal(await focused(), 'printer:1', 'the switch has the focus');
  await caretOn('on line');
  await page.keyboard.press('Enter');
  assert.equal(await checked(), '0');
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press('x');
  assert.ok(await page.evaluate(() => document.activeElement === document.body),
      'the focus stays where the screen reader left it');
  assert.equal(await idle(page), 1, 'no key reached the program');

  // In full screen the browser keeps only the full-screen element in the
  // accessibility tree: the screen's text and its news must be in it.
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement !== null);
  assert.equal(await focused(), 'screen');
  await page.keyboard.press('Enter');
  await idleAt(page, 2);
  const cdp = await page.context().newCDPSession(page);
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  const reachable = (role, name) => nodes.some((n) => !n.ignored && n.role?.value === role &&
      String(n.name?.value).startsWith(name));
  assert.ok(reachable('region', 'Screen text'), 'the screen text in full screen');
  assert.ok(reachable('StaticText', 'LIFE-LINE MENU'), 'the screen text in full screen');
  assert.ok(reachable('textbox', 'Keys to the program'), 'the key field in full screen');
  await page.keyboard.press('Alt+Enter');
  await page.waitForFunction(() => document.fullscreenElement === null);

  for (const key of '00000000p') await page.keyboard.press(key);
  // Waiting to print, nothing is on the paper yet: no printout to find.
  await page.waitForFunction(() => window.chirovista.news().join(' ').includes('READY TO PRINTOUT'));
  assert.equal(await page.locator('#paper').isHidden(), true, 'no paper before a printout');
  assert.equal(await page.getByRole('heading', { name: /^Printout/ }).count(), 0);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelectorAll('.sheet').length > 1);
  const titles = await page.locator('.sheet').first().getByRole('heading', { level: 4 }).allTextContents();
  assert.deepEqual(titles.slice(0, 2), ['LIFE', 'ABILITY TO SUCCEED']);
  // Rules and runs of blank lines are not read; the sheet's text is whole.
  const sheet = await page.locator('.sheet').first().evaluate((pre) => ({
    text: pre.textContent,
    read: [...pre.childNodes].filter((n) => !(n.getAttribute?.('aria-hidden'))).map((n) => n.textContent).join(''),
  }));
  assert.match(sheet.text, /={80}\n\n\*+ LIFE \*+\n/);
  assert.doesNotMatch(sheet.read, /\n\s*\n|={3}/);
  assert.deepEqual(problems, []);
  await page.close();
});

test('the text view and 400 % zoom: the screen\'s words large, the screen as large as the viewport', async (t) => {
  if (skipped) return t.skip(skipped);
  const { page } = await openPage('', { width: 1280, height: 800 });
  await page.click('#text-view');
  assert.equal(await page.locator('#text-view').getAttribute('aria-pressed'), 'true');
  // The toggle keeps the focus, so that its new state is said.
  assert.equal(await page.evaluate(() => document.activeElement.id), 'text-view');
  // In forced colours, pressed looks unlike not pressed (Mute is not).
  await page.emulateMedia({ forcedColors: 'active' });
  const look = (id) => page.locator(id).evaluate((e) => {
    const style = getComputedStyle(e);
    return `${style.backgroundColor} ${style.color} ${style.borderTopWidth}`;
  });
  assert.notEqual(await look('#text-view'), await look('#mute'), 'pressed shows in forced colours');
  await page.emulateMedia({ forcedColors: 'none' });
  await page.focus('#screen');
  await page.keyboard.press('Enter');
  await idleAt(page, 2);
  const view = await page.locator('#screen-text').evaluate((e) => {
    const r = e.getBoundingClientRect();
    return { width: r.width, size: parseFloat(getComputedStyle(e).fontSize), text: e.innerText };
  });
  assert.ok(view.width > 300 && view.size >= 24, JSON.stringify(view));
  assert.match(view.text, /LIFE-LINE MENU/, 'the text view follows the screen');
  const screenWidth = (p) => p.locator('#picture').evaluate((e) => e.getBoundingClientRect().width);
  assert.ok(await screenWidth(page) >= 560, 'the picture beside the text view');
  await page.close();

  // 400 % of a 1280 x 800 window: 320 x 200 CSS pixels.
  const zoomed = await (await browser.newContext({ viewport: { width: 320, height: 200 },
    deviceScaleFactor: 4 })).newPage();
  await zoomed.goto(pageAddress());
  await zoomed.waitForFunction(() => window.chirovista && window.chirovista.idle >= 1);
  const width = await screenWidth(zoomed);
  assert.ok(width >= 220, `the screen at 400 % is ${width} CSS px wide`);
  await zoomed.close();
});

test('keyboard alone: Tab goes round every control and back to the screen', async (t) => {
  if (skipped) return t.skip(skipped);
  const { page } = await openPage();
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  const seen = [];
  for (let i = 0; i < 12; ++i) {
    await page.keyboard.press('Tab');
    const where = await page.evaluate(() => {
      const e = document.activeElement;
      return e === document.body ? 'body' : e.id || `${e.tagName.toLowerCase()}:${e.value || e.textContent}`;
    });
    seen.push(where);
    if (where === 'screen') break;
  }
  // In page order; the radio group is one stop; past the last control the
  // browser's own interface, then the screen again.
  const stops = seen.filter((s) => s !== 'body');
  assert.deepEqual(stops.slice(0, 4), ['fullscreen', 'mute', 'text-view', 'input:0'], seen.join(' '));
  await page.keyboard.press('Shift+Tab');
  // The key field holds a selection, never a caret: no caret blinks (and
  // repaints the page) while the program waits, even after a click on it.
  await page.click('#screen', { position: { x: 30, y: 40 } });
  assert.deepEqual(await page.locator('#screen').evaluate((f) =>
    [f.selectionStart, f.selectionEnd, f.value.length]), [0, 1, 1]);
  // A button used, the keys go to the program again.
  await page.click('#mute');
  assert.equal(await page.evaluate(() => document.getElementById('mute').getAttribute('aria-pressed')), 'true');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  await page.keyboard.press('Enter');
  await idleAt(page, 2);
  assert.ok((await screenText(page)).some((row) => row.includes('LIFE-LINE MENU')));
  await page.close();
});

test('at 320 CSS pixels and at 400 % the page fits the width', async (t) => {
  if (skipped) return t.skip(skipped);
  for (const [name, viewport] of [['320x640', { width: 320, height: 640 }],
    ['1280x800', { width: 1280, height: 800 }]]) {
    const { page } = await openPage('', viewport);
    await page.keyboard.press('Enter');
    await idleAt(page, 2);
    for (const key of '00000000p') await page.keyboard.press(key);
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelectorAll('.sheet').length > 0);
    const overflow = await page.evaluate(() =>
      document.documentElement.scrollWidth - document.documentElement.clientWidth);
    assert.ok(overflow <= 0, `${name}: the page scrolls sideways by ${overflow} px`);
    // Nor does a sheet of the paper: narrower than its 80 columns, it wraps.
    const sheetOverflow = await page.locator('.sheet').first().evaluate((e) =>
      e.scrollWidth - e.clientWidth);
    assert.ok(sheetOverflow <= 0, `${name}: a sheet scrolls sideways by ${sheetOverflow} px`);
    if (shots) {
      fs.mkdirSync(shots, { recursive: true });
      await page.screenshot({ path: path.join(shots, `page-${name}.png`), fullPage: false });
    }
    await page.close();
  }
});

test('on a touch screen every control is 44 x 44 at least, and zoomed in sideways nothing is cut', async (t) => {
  if (skipped) return t.skip(skipped);
  // A phone upright and sideways, the same sideways at 200 % (half its
  // CSS pixels, twice as dense), a tablet.
  for (const [name, viewport, scale] of [['390x844', { width: 390, height: 844 }, 3],
    ['844x390', { width: 844, height: 390 }, 3], ['844x390 at 200 %', { width: 422, height: 195 }, 6],
    ['1024x768', { width: 1024, height: 768 }, 2]]) {
    const context = await browser.newContext({ viewport, isMobile: true, hasTouch: true,
      deviceScaleFactor: scale });
    const page = await context.newPage();
    await page.goto(pageAddress('&keys=' + encodeURIComponent('{Enter}00000000P{Enter}')));
    await page.waitForSelector('#printout-notice a');
    const small = await page.evaluate(() => {
      const width = document.documentElement.clientWidth;
      return [...document.querySelectorAll('button, a, label, input')].flatMap((e) => {
        const box = (e.closest('label') ?? e).getBoundingClientRect();
        if (!box.width || e.closest('.visually-hidden')) return [];
        const what = `${e.id || e.textContent.trim() || e.value} ${Math.round(box.width)} x ` +
            `${Math.round(box.height)} at ${Math.round(box.left)}`;
        return box.width < 44 || box.height < 44 || box.left < 0 || box.right > width + 0.5 ? [what] : [];
      });
    });
    assert.deepEqual(small, [], `${name}: controls too small or cut`);
    const overflow = await page.evaluate(() =>
      document.documentElement.scrollWidth - document.documentElement.clientWidth);
    assert.ok(overflow <= 0, `${name}: the page scrolls sideways by ${overflow} px`);
    await context.close();
  }
});

test('the screen fills its box at exactly 4:3 in device pixels, at any size', async (t) => {
  if (skipped) return t.skip(skipped);
  for (const [width, height, scale] of [[981, 751, 1], [1000, 700, 1.25], [777, 555, 1.5],
    [1367, 769, 1], [641, 900, 2]]) {
    const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: scale });
    const page = await context.newPage();
    await page.goto(pageAddress());
    await page.waitForFunction(() => window.chirovista && window.chirovista.idle >= 1);
    const [w, h, boxW, boxH] = await page.evaluate(() => {
      const canvas = document.getElementById('picture');
      const box = canvas.getBoundingClientRect();
      return [canvas.width, canvas.height, box.width * devicePixelRatio, box.height * devicePixelRatio];
    });
    assert.equal(w * 3, h * 4, `${width} x ${height} at ${scale}: ${w} x ${h} is not 4:3`);
    assert.ok(Math.abs(boxW - w) < 1 && Math.abs(boxH - h) < 1,
        `${width} x ${height} at ${scale}: ${w} x ${h} shown in ${boxW} x ${boxH}`);
    // The program's picture reaches the canvas's last column.
    const lit = await page.evaluate(() => {
      const canvas = document.getElementById('picture');
      const column = canvas.getContext('2d').getImageData(canvas.width - 1, 0, 1, canvas.height).data;
      return column.some((v, i) => i % 4 !== 3 && v > 0);
    });
    assert.ok(lit, `${width} x ${height} at ${scale}: the last column is black`);
    await context.close();
  }
});
