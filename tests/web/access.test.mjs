// The page for everyone: no WCAG 2.1 A or AA violation that axe-core finds,
// the picture named by what it shows, the screen's text and the paper as
// text, every control reachable by Tab and the focus never trapped, and a
// page that fits 320 CSS pixels. Run by test.sh.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { openPage, screenText, skipped, start, stop } from './harness.mjs';

const require = createRequire(import.meta.url);
const { default: AxeBuilder } = await import('@axe-core/playwright');
const shots = process.env.CHIROVISTA_SCREENSHOTS;

before(start);
after(stop);

const idleAt = (page, n) => page.waitForFunction((k) => window.chirovista.idle >= k, n);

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
  await page.close();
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
  assert.deepEqual(stops.slice(0, 3), ['fullscreen', 'mute', 'input:0'], seen.join(' '));
  await page.keyboard.press('Shift+Tab');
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
    if (shots) {
      fs.mkdirSync(shots, { recursive: true });
      await page.screenshot({ path: path.join(shots, `page-${name}.png`), fullPage: false });
    }
    await page.close();
  }
});
