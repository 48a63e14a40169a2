// What the page's live region says is what the plain line mode says: a
// whole reading typed into the page, and the same keys fed to
// `chirovista --plain` one at a time, each once the program has answered
// the last. Both come from the one teller in C++, so their lines must be
// the same, sign for sign ("1 already taken", "X ignored").
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { DATE, binary, openPage, skipped, start, stop } from './harness.mjs';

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

// The lines --plain prints for `keys`: each key sent once the program's
// answer to the last has come and gone quiet.
async function plainLines(keys) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'chirovista-narration-'));
  try {
    const child = spawn(binary, ['--plain', '--date', DATE, '--printer',
      path.join(dir, 'printout')], { cwd: dir, stdio: ['pipe', 'pipe', 'pipe'] });
    let out = '';
    let changed = Date.now();
    let exited = false;
    child.stdout.on('data', (chunk) => { out += chunk; changed = Date.now(); });
    child.stderr.resume();
    const ended = new Promise((resolve) => child.on('exit', (code) => {
      exited = true;
      resolve(code);
    }));
    // An answer: output that ends a line and then stays still a while.
    const answered = async (from) => {
      const deadline = Date.now() + 10000;
      while (!exited && Date.now() < deadline) {
        if (out.length > from && Date.now() - changed > 250) return;
        await new Promise((resolve) => setTimeout(resolve, 25));
      }
      assert.ok(exited, `no answer from --plain after ${out.length} bytes:\n${out}`);
    };
    await answered(0);
    for (const key of keys) {
      const from = out.length;
      child.stdin.write(BYTE[key] ?? key);
      await answered(from);
    }
    child.stdin.end();
    assert.equal(await ended, 0, out);
    // Its last line is the end, which the page says in its status line.
    return out.split('\n').slice(0, -2);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

test('the page says what --plain says, line for line, over a whole reading',
    { timeout: 120000 }, async (t) => {
      if (skipped) return t.skip(skipped);
      const expected = await plainLines(KEYS);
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
