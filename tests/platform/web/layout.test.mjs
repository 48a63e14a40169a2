// Keys the page knows by their place: the number row of a layout that types
// no digit there (AZERTY's & é) picks the digit of its place, and the
// keypad's 5 with NumLock off reaches the program as the key it is.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, skipped, start, stop } from './harness.mjs';

before(start);
after(stop);

// A keydown as the browser sends it, and the key the program then reads
// (null: none, the key is not the program's).
const CASES = [
  [{ key: '&', code: 'Digit1' }, 'key 1'],
  [{ key: 'é', code: 'Digit2' }, 'key 2'],
  [{ key: 'à', code: 'Digit0' }, 'key 0'],
  [{ key: '3', code: 'Digit3', shiftKey: true }, 'key 3'],  // AZERTY's Shift
  [{ key: '!', code: 'Digit1', shiftKey: true }, 'key !'],  // QWERTY's
  [{ key: '&', code: 'Digit1', ctrlKey: true }, null],
  [{ key: '&', code: 'Digit1', altKey: true }, null],
  [{ key: 'Clear', code: 'Numpad5' }, 'key {KP5}'],
  [{ key: 'Unidentified', code: 'Numpad5' }, 'key {KP5}'],
  [{ key: '5', code: 'Numpad5' }, 'key 5'],  // with NumLock on
];

test('the number row picks by place, and keypad 5 reaches the program',
    { timeout: 60000 }, async (t) => {
      if (skipped) return t.skip(skipped);
      const { page, problems } = await openPage();
      const keysRead = () => page.evaluate(() =>
        window.chirovista.events().filter((l) => l.startsWith('key ')));
      for (const [init, expected] of CASES) {
        const before = (await keysRead()).length;
        const taken = await page.evaluate((init) => {
          const event = new KeyboardEvent('keydown', { ...init, bubbles: true, cancelable: true });
          document.getElementById('screen').dispatchEvent(event);
          return event.defaultPrevented;
        }, init);
        const what = JSON.stringify(init);
        assert.equal(taken, expected !== null, `${what} taken by the page`);
        if (expected === null) continue;
        await page.waitForFunction((n) =>
          window.chirovista.events().filter((l) => l.startsWith('key ')).length > n, before);
        assert.deepEqual((await keysRead()).slice(before), [expected], what);
      }
      // The title refuses it as it refuses any key but its own.
      await page.waitForFunction(() =>
        window.chirovista.said().some((l) => l.startsWith('KP5 ignored')));
      assert.deepEqual(problems, []);
      await page.close();
    });
