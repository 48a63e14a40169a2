// Every edition that tells is told by the one teller in C++: eight key
// scripts give the same lines, one for one, from the page (the script in
// its link), from `chirovista --plain --keys` and from `--plain` with the
// same keys typed on standard input, each stroke once the last is answered.
// The page's lines are the written form of what its live region speaks;
// its end is the status line's, --plain's the last line it writes.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, plainRun, skipped, start, stop } from './harness.mjs';

before(start);
after(stop);

const enters = (n) => '{Enter}'.repeat(n);
const SCRIPTS = {
  'a plain reading': `{Enter}00000000P{Enter}N`,
  'every option marked':
    '{Enter}1234567012345678012345678901234012345670123450123450123450P{Enter}N',
  'refusals, a restart and Esc at a prompt':
    'q{Enter}x{Space}9a0000000000R{Enter}12{Esc}',
  'the screen, then the printer': `{Enter}12000000000S${enters(6)}P{Enter}N`,
  'the money menu': '{Enter}0001234x{Space}0{Esc}',
  'the last paragraph at a page edge':
    `{Enter}15014023401340705024050S${enters(20)}{Esc}`,
  'F1 everywhere':
    '{F1}{Enter}{F1}1{F1}0{F1}0000000{F1}S{F1}{Enter}{Enter}{Enter}{Esc}',
  'keys typed ahead': '[{Enter}1234567][0123]0[000000]P[{Enter}N]',
};

// A script's strokes as the bytes a terminal sends; null when one of its
// keys has no byte of its own (F1).
const BYTES = { Enter: '\r', Esc: '\x1b', Space: ' ' };
function strokes(script) {
  const out = [];
  let burst = null;
  for (let i = 0; i < script.length; i++) {
    let bytes = script[i];
    if (bytes === '[') { burst = ''; continue; }
    if (bytes === ']') { out.push(burst); burst = null; continue; }
    if (bytes === '{') {
      const end = script.indexOf('}', i);
      bytes = BYTES[script.slice(i + 1, end)];
      if (bytes === undefined) return null;
      i = end;
    }
    if (burst !== null) burst += bytes; else out.push(bytes);
  }
  return out;
}

test('the page and --plain tell eight key scripts alike, line for line',
    { timeout: 600000 }, async (t) => {
      if (skipped) return t.skip(skipped);
      for (const [name, script] of Object.entries(SCRIPTS)) {
        const scripted = await plainRun(['--keys', script]);
        assert.equal(scripted.status, 0, `${name}: --plain --keys ended ${scripted.status}`);
        assert.equal(scripted.lines.at(-1), 'The program ended.', name);
        const told = scripted.lines.slice(0, -1);

        if (strokes(script) !== null) {
          const typed = await plainRun([], strokes(script));
          assert.deepEqual(typed.lines, scripted.lines, `${name}: typed on stdin`);
        }

        const { page, problems } = await openPage(`&keys=${encodeURIComponent(script)}`);
        const deadline = Date.now() + 60000;
        while (!(await page.evaluate(() => window.chirovista.ended)) && Date.now() < deadline) {
          await new Promise((resolve) => setTimeout(resolve, 50));
        }
        const said = await page.evaluate(() => window.chirovista.said());
        assert.deepEqual(said, told, `${name}: the page`);
        const status = await page.evaluate(() => document.getElementById('status').textContent);
        assert.ok(status.startsWith('The program ended.'), `${name}: the page's end: ${status}`);
        assert.deepEqual(problems, [], name);
        await page.close();
      }
    });
