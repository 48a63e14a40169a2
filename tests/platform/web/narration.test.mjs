// What the page's live region says is what the plain line mode says: a
// whole reading typed into the page, and the same keys fed to
// `chirovista --plain` one at a time, each once the program has answered
// the last. Both come from the one teller in C++, so their lines must be
// the same, sign for sign ("1 already taken", "X ignored").
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, plainRun, skipped, start, stop } from './harness.mjs';

before(start);
after(stop);

// A whole reading in keys a terminal types as bytes: the help pages, a
// pick taken twice, a refused key and its dismissal, every menu, the
// screen report, a key the printer's prompt does not take, the printout,
// run again, and quit at the title.
const KEYS = ['i', 'Enter', 'Enter', 'Enter', 'Enter', 'Enter',
  '1', '1', 'x', 'Enter', '3', '0', '2', '0', '0', '4', '4', '0', '0', '0', '5', '0', '0',
  's', 'Enter', 'Enter', 'Enter', 'Enter', 'Enter', 'p', 'Enter', 'y', 'Escape'];
const BYTE = { Enter: '\r', Escape: '\x1b' };

test('the page says what --plain says, line for line, over a whole reading',
    { timeout: 120000 }, async (t) => {
      if (skipped) return t.skip(skipped);
      const plain = await plainRun([], KEYS.map((key) => BYTE[key] ?? key));
      assert.equal(plain.status, 0);
      // Its last line is the end, which the page says in its status line.
      const expected = plain.lines.slice(0, -1);
      const { page, problems } = await openPage();
      for (const key of KEYS) {
        const before = await page.evaluate(() => window.chirovista.idle);
        await page.keyboard.press(key);
        await page.waitForFunction((n) => window.chirovista.idle > n || window.chirovista.ended,
            before);
      }
      await page.waitForFunction(() => window.chirovista.ended);
      const said = await page.evaluate(() => window.chirovista.said());
      // The path reaches every kind of line: a picture's name, a repeated
      // pick, an ignored key, the printer's prompt.
      for (const line of ['The drawn left hand, with the life line highlighted',
        '1 already taken', '4 already taken', 'Enter ignored', 'READY TO PRINTOUT']) {
        assert.ok(expected.some((l) => l.includes(line)), `--plain never said "${line}"`);
      }
      assert.deepEqual(said, expected);
      assert.deepEqual(problems, []);
      await page.close();
    });
