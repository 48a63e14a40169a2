// A whole reading as a screen reader user does it, with the screen reader's
// default settings and no mode key pressed: Debian's Orca, speaking through
// speech-dispatcher into a file (a generic module that writes each
// utterance down), Chromium with its accessibility on in an X server of the
// test's own, and every key a real X key event (xdotool). At each step the
// test asserts what was spoken. It starts and stops every process it needs;
// it is skipped, with the reason, only where Orca cannot start.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { focusedOn, pageAddress, printerAt, start, stop } from './harness.mjs';

before(start);
after(stop);

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const has = (tool) => execFileSync('sh', ['-c', `command -v ${tool} || true`]).toString().trim();

// The processes behind the screen reader, each stopped at the end.
class Desk {
  processes = [];
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'chirovista-reader-'));
  spoken = path.join(this.work, 'spoken.txt');
  env = {};

  run(command, args, options = {}) {
    const log = fs.openSync(path.join(this.work, `${path.basename(command)}.log`), 'a');
    const child = spawn(command, args, { env: { ...process.env, ...this.env },
      stdio: ['ignore', log, log], ...options });
    this.processes.push(child);
    return child;
  }

  // An X server, a session bus, speech-dispatcher and Orca; resolves once
  // Orca has said it is on.
  async open() {
    const home = path.join(this.work, 'home');
    const runtime = path.join(this.work, 'run');
    fs.mkdirSync(home);
    fs.mkdirSync(runtime, { mode: 0o700 });
    fs.writeFileSync(this.spoken, '');
    this.env = { HOME: home, XDG_RUNTIME_DIR: runtime,
      XDG_CONFIG_HOME: path.join(home, '.config'), XDG_DATA_HOME: path.join(home, '.local/share'),
      XDG_CACHE_HOME: path.join(home, '.cache') };

    const xvfb = this.run('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
        { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    this.env.DISPLAY = await firstLine(xvfb, 3, (n) => `:${n}`, 'Xvfb');
    const bus = this.run('dbus-daemon', ['--session', '--nofork', '--print-address=3',
      `--address=unix:path=${path.join(runtime, 'bus')}`],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    this.env.DBUS_SESSION_BUS_ADDRESS = await firstLine(bus, 3, (a) => a, 'dbus-daemon');

    // speech-dispatcher's own settings: one module, writing every
    // utterance as it comes to the file (the module escapes DATA for the
    // shell's single quotes).
    const speech = path.join(this.work, 'speechd');
    fs.mkdirSync(path.join(speech, 'modules'), { recursive: true });
    fs.writeFileSync(path.join(speech, 'speechd.conf'), [
      // The module plays nothing, but an audio output must open: libao's
      // falls back to its null device where there is no sound.
      'AudioOutputMethod "libao"',
      'AddModule "file" "sd_generic" "file.conf"', 'DefaultModule file',
      'DefaultLanguage "en"', 'SymbolsPreproc "char"', 'SymbolsPreprocFile "symbols.dic"',
      'SymbolsPreprocFile "orca.dic"', 'SymbolsPreprocFile "orca-chars.dic"', ''].join('\n'));
    fs.writeFileSync(path.join(speech, 'modules', 'file.conf'), [
      `GenericExecuteSynth "printf '%s\\\\n' \\'$DATA\\' >> ${this.spoken}"`,
      'AddVoice "en" "MALE1" "file"', 'GenericLanguage "en" "en" "utf-8"', ''].join('\n'));
    const socket = path.join(runtime, 'speechd.sock');
    fs.mkdirSync(path.join(this.work, 'speechd-log'));
    this.run('speech-dispatcher', ['-C', speech, '-S', socket, '-t', '0', '-s',
      '-L', path.join(this.work, 'speechd-log')]);
    this.env.SPEECHD_ADDRESS = `unix_socket:${socket}`;
    for (let i = 0; i < 100 && !fs.existsSync(socket); ++i) await pause(50);

    // Orca will not start beside another of the same user (it asks pgrep),
    // and --replace would kill that one: a developer's own screen reader.
    // This one, on a session bus and an X server of its own, is told of
    // none, and replaces nothing.
    const bin = path.join(this.work, 'bin');
    fs.mkdirSync(bin);
    fs.writeFileSync(path.join(bin, 'pgrep'), '#!/bin/sh\nexit 1\n', { mode: 0o755 });
    const orca = this.run('orca', [], { env: { ...process.env, ...this.env,
      PATH: `${bin}:${process.env.PATH}` } });
    const gone = new Promise((resolve) => orca.once('exit', (code) => resolve(code)));
    const on = this.waitFor(/Screen reader on/, 20000);
    const which = await Promise.race([on, gone.then((code) => ({ code }))]);
    if (which && typeof which === 'object') {
      throw new Error(`Orca ended with ${which.code} before it spoke: ` +
          fs.readFileSync(path.join(this.work, 'orca.log'), 'utf8').slice(-400));
    }
    if (!which) {
      throw new Error('Orca did not speak within 20 s: ' +
          fs.readFileSync(path.join(this.work, 'orca.log'), 'utf8').slice(-400));
    }
  }

  said() { return fs.readFileSync(this.spoken, 'utf8'); }

  // Resolves true once the speech matches, false after `ms`.
  async waitFor(pattern, ms, from = 0) {
    for (const end = Date.now() + ms; Date.now() < end; await pause(50)) {
      if (pattern.test(this.said().slice(from))) return true;
    }
    return false;
  }

  // What is said from `from` on, once `heard` holds for it (or 10 s have
  // passed) and the speech has then been still for 700 ms.
  async settled(from, heard = () => true) {
    for (const end = Date.now() + 10000; Date.now() < end && !heard(this.said().slice(from));) {
      await pause(50);
    }
    let last = -1;
    for (let still = 0, waited = 0; still < 700 && waited < 8000; waited += 100) {
      await pause(100);
      const length = this.said().length;
      still = length === last ? still + 100 : 0;
      last = length;
    }
    return this.said().slice(from);
  }

  key(name) {
    execFileSync('xdotool', ['key', '--clearmodifiers', name],
        { env: { ...process.env, ...this.env } });
  }

  // CHIROVISTA_READER_SPOKEN=FILE keeps what was said, to be read.
  // What the session bus started for the browser (Firefox's document
  // portal, mounted in the runtime folder) is no child of the test: it
  // ends after the bus, on its own time, and the folder is removed once
  // nothing is mounted in it (removed at once, it was busy now and then).
  async close() {
    const ended = this.processes.reverse().map((child) => new Promise((resolve) => {
      if (child.exitCode !== null || child.signalCode !== null) return resolve();
      child.once('exit', resolve);
      child.kill();
    }));
    await Promise.race([Promise.all(ended), pause(10000)]);
    if (process.env.CHIROVISTA_READER_SPOKEN) {
      fs.copyFileSync(this.spoken, process.env.CHIROVISTA_READER_SPOKEN);
    }
    const mounted = () => fs.readFileSync('/proc/self/mountinfo', 'utf8')
        .split('\n').some((line) => line.split(' ')[4]?.startsWith(this.work + '/'));
    for (const end = Date.now() + 10000; Date.now() < end && mounted();) await pause(50);
    // The browser's crash reporter, a process of its own, can still be
    // writing its folder in the home as the browser ends: tried again.
    fs.rmSync(this.work, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  }
}

// The desk for test `t`, closed after it; null, with the test skipped, where
// Orca cannot start.
async function openDesk(t) {
  const desk = new Desk();
  t.after(() => desk.close());
  try {
    await desk.open();
  } catch (error) {
    t.skip(`Orca cannot start here: ${error.message}`);
    return null;
  }
  return desk;
}

function firstLine(child, fd, make, name) {
  return new Promise((resolve, reject) => {
    child.stdio[fd].once('data', (data) => resolve(make(data.toString().split('\n')[0].trim())));
    child.once('exit', () => reject(new Error(`${name} did not start`)));
  });
}

// Speech and screen text compared by their letters and digits alone: the
// screen reader says punctuation its own way.
const bare = (text) => text.toUpperCase().replace(/[^A-Z0-9]/g, '');
const times = (speech, words) => bare(speech).split(bare(words)).length - 1;

test('with Orca\'s default settings a whole reading is spoken, each change once',
    { timeout: 300000 }, async (t) => {
      const missing = ['orca', 'speech-dispatcher', 'Xvfb', 'xdotool', 'dbus-daemon']
          .filter((tool) => !has(tool));
      if (missing.length) {
        return t.skip(`not installed: ${missing.join(', ')} (scripts/deps.sh --browser)`);
      }
      // A screen reader already running for this user (a stand-in by its
      // name) is left running.
      const standInDir = fs.mkdtempSync(path.join(os.tmpdir(), 'chirovista-standin-'));
      fs.copyFileSync(has('sleep'), path.join(standInDir, 'orca'));
      fs.chmodSync(path.join(standInDir, 'orca'), 0o755);
      const standIn = spawn(path.join(standInDir, 'orca'), ['600'], { stdio: 'ignore' });
      t.after(() => {
        standIn.kill();
        fs.rmSync(standInDir, { recursive: true, force: true });
      });
      const desk = await openDesk(t);
      if (!desk) return;
      assert.equal(standIn.exitCode, null, 'the running screen reader was left alone');
      assert.equal(standIn.signalCode, null, 'the running screen reader was left alone');
      const opening = desk.said().length;
      const browser = await chromium.launch({ executablePath: has('chromium'), headless: false,
        env: { ...process.env, ...desk.env, ACCESSIBILITY_ENABLED: '1' },
        args: ['--force-renderer-accessibility', '--disable-gpu', '--no-first-run',
          '--window-position=0,0', '--window-size=1200,950', '--disable-background-networking',
          '--disable-component-update', '--disable-sync'] });
      t.after(() => browser.close());
      const page = await (await browser.newContext({ viewport: null })).newPage();
      const problems = [];
      page.on('pageerror', (e) => problems.push(String(e)));
      // The browser's window has the X focus: the keys are the X server's.
      execFileSync('xdotool', ['search', '--sync', '--onlyvisible', '--class', 'chromium',
        'windowfocus', '--sync', '%1'], { env: { ...process.env, ...desk.env } });
      // The page opens as a person opens it, its address typed into the
      // address bar and Enter: the browser then gives the page the focus
      // as it starts to load. Opened by the test's own call instead, the
      // focus stayed in the address bar until the page had loaded, and
      // where Orca heard the load end first, it found the focus nowhere in
      // the page and read the whole page out (its default on a load), the
      // screen's text and the news again beside the live region's own
      // announcement.
      desk.key('ctrl+l');
      execFileSync('xdotool', ['type', '--delay', '20', pageAddress()],
          { env: { ...process.env, ...desk.env } });
      await desk.settled(opening);
      let from = desk.said().length;
      desk.key('Return');
      await page.waitForFunction(() => window.chirovista && window.chirovista.idle >= 1);

      const news = () => page.locator('#screen-news').textContent();
      const idle = () => page.evaluate(() => window.chirovista.idle);
      // Orca may still be saying the typed address back.
      let heard = await desk.settled(from,
          (text) => /Focus mode/.test(text) && times(text, 'AN ANALYSIS') > 0);
      assert.match(heard, /Keys to the program/, heard);
      assert.match(heard, /Focus mode/, heard);
      assert.equal(times(heard, 'AN ANALYSIS'), 1, heard);
      assert.doesNotMatch(heard, /combo box|push button/, `the focus moved at load:\n${heard}`);

      // A key for the program: once it waits again, its news must have
      // been said exactly once. Gives what was said.
      async function program(key) {
        const before = await idle();
        from = desk.said().length;
        desk.key(key);
        await page.waitForFunction((n) => window.chirovista.idle > n || window.chirovista.ended,
            before);
        const told = await news();
        const ended = await page.evaluate(() => window.chirovista.ended);
        const said = await desk.settled(from, (text) => ended || times(text, told) > 0);
        if (!ended) {
          assert.equal(times(said, told), 1, `after ${key}, "${told}" was to be said once:\n${said}`);
        }
        return said;
      }
      // Keys for the browser and the screen reader (Tab, a switch), and
      // what they must make it say.
      async function around(keys, expected = /./) {
        from = desk.said().length;
        for (const key of keys) {
          desk.key(key);
          await pause(150);
        }
        return desk.settled(from, (text) => expected.test(text));
      }
      const focused = () => focusedOn(page);

      // The title's info pages: each page said once, as a whole.
      heard = await program('i');
      for (let i = 0; i < 8 && !(await news()).includes('LIFE-LINE MENU'); ++i) {
        heard = await program('Return');
      }
      assert.equal(times(heard, 'LIFE-LINE MENU'), 1, heard);
      assert.equal(times(heard, 'LONG AND CLEARLY MARKED'), 1, heard);

      // Picks, a pick again, a refusal and its dismissal.
      heard = await program('1');
      assert.equal(times(heard, 'LONG AND CLEARLY MARKED'), 1, heard);
      heard = await program('1');
      assert.match(heard, /1 already taken/, heard);
      heard = await program('x');
      assert.equal(times(heard, 'INVALID OPTION'), 1, heard);
      assert.equal(times(heard, 'LIFE-LINE MENU'), 0, `the menu again:\n${heard}`);
      assert.equal(times(heard, 'LONG AND CLEARLY MARKED'), 0, `the menu again:\n${heard}`);
      heard = await program('Return');
      assert.equal(times(heard, 'CHOOSE OPTION(S)'), 1, heard);
      heard = await program('0');
      assert.equal(times(heard, 'HEAD LINE MENU'), 1, heard);
      // Its signs said as words: "HL & LL" is not "HL LL".
      assert.match(heard, /HL and LL SEPERATED/, heard);

      // In full screen the screen is still heard.
      await around(['alt+Return']);
      await page.waitForFunction(() => document.fullscreenElement !== null);
      heard = await program('3');
      assert.equal(times(heard, 'HL SHORT'), 1, heard);
      await around(['alt+Return']);
      await page.waitForFunction(() => document.fullscreenElement === null);
      const at = async (words) => bare(await news()).includes(bare(words));
      // `key` until the news holds `words`, within a bound.
      const until = async (key, words) => {
        for (let i = 0; i < 12 && !(await at(words)); ++i) heard = await program(key);
        assert.ok(await at(words), `${key} never led to ${words}: ${await news()}`);
      };
      await until('0', 'PRINT TO SCREEN OR PRINTER');
      // The screen report, page by page, to the printer's prompt, where a
      // key the prompt does not name is only said to be heard.
      heard = await program('s');
      assert.equal(times(heard, 'YOUR PALM READING ANALYSIS'), 1, heard);
      await until('Return', 'PRINT TO PRINTER');
      heard = await program('Return');
      assert.match(heard, /Enter ignored/, heard);

      // The Text view toggle keeps the focus, and says its state.
      heard = await around(['Tab', 'Tab', 'Tab'], /Text view/);
      assert.equal(await focused(), 'text-view');
      heard = await around(['space'], /pressed/);
      assert.match(heard, /(^|[^t] )pressed/m, heard);
      assert.equal(await focused(), 'text-view', 'the toggle kept the focus');
      heard = await around(['space'], /not pressed/);
      assert.match(heard, /not pressed/, heard);
      heard = await around(['shift+Tab', 'shift+Tab', 'shift+Tab'], /Focus mode/);
      assert.equal(await focused(), 'screen');

      // The printer switched off line from the keyboard: the switch keeps
      // the focus, and back on the screen the keys are the program's again.
      heard = await around(['Tab', 'Tab', 'Tab', 'Tab'], /Printer/);
      assert.match(heard, /Printer/, heard);
      assert.equal(await focused(), 'printer:0');
      // Each key once the one before is said: a key cuts short what Orca
      // is saying, and a loaded machine left "off line" unsaid.
      heard = await around(['Right'], /off line/);
      assert.match(heard, /off line/, heard);
      heard = await around(['space'], /^selected$/m);
      assert.match(heard, /^selected$/m, heard);
      assert.equal(await printerAt(page), '1');
      assert.equal(await focused(), 'printer:1', 'the switch kept the focus');
      heard = await around(['shift+Tab', 'shift+Tab', 'shift+Tab', 'shift+Tab'], /Focus mode/);
      assert.equal(await focused(), 'screen');
      assert.match(heard, /Focus mode/, heard);
      heard = await program('p');
      assert.equal(times(heard, 'PRINTER NOT READY'), 1, heard);

      // On line again, and the printout.
      await around(['Tab', 'Tab', 'Tab', 'Tab', 'Left', 'space'], /selected$/m);
      assert.equal(await printerAt(page), '0');
      await around(['shift+Tab', 'shift+Tab', 'shift+Tab', 'shift+Tab'], /Focus mode/);
      assert.equal(await focused(), 'screen');
      heard = await program('a');
      assert.equal(times(heard, 'READY TO PRINTOUT'), 1, heard);
      from = desk.said().length;
      heard = await program('Return');
      await page.waitForSelector('#printout-notice a');
      const notice = await page.locator('#printout-notice').textContent();
      assert.match(notice, /^Printout 1 is on the paper: \d+ pages?$/);
      assert.ok(await desk.waitFor(new RegExp(notice.replace(/[:]/g, '.?')), 8000, from),
          `the printout was not announced: ${desk.said().slice(from)}`);

      // Run again, and quit at the title.
      heard = await program('y');
      assert.equal(times(heard, 'AN ANALYSIS'), 1, heard);
      from = desk.said().length;
      await program('Escape');
      await page.waitForFunction(() => window.chirovista.ended);
      assert.ok(await desk.waitFor(/The program ended/, 5000, from), desk.said().slice(from));
      assert.equal(await news(), '', 'the live region is empty at the end');
      assert.deepEqual(problems, []);
    });

// Firefox with Orca: the live regions (empty until they speak) are in the
// tree, so that a printout's arrival and the end are said; and the printer
// switch moves by keyboard and keeps the focus, in whichever mode Orca puts
// it, with no key sending the focus out of the page.
test('with Orca and Firefox the switch moves by keyboard, and the printout and the end are spoken',
    { timeout: 180000 }, async (t) => {
      const missing = ['orca', 'speech-dispatcher', 'Xvfb', 'xdotool', 'dbus-daemon', 'firefox-esr']
          .filter((tool) => !has(tool));
      if (missing.length) {
        return t.skip(`not installed: ${missing.join(', ')} (scripts/deps.sh --browser)`);
      }
      const desk = await openDesk(t);
      if (!desk) return;
      const { default: puppeteer } = await import('puppeteer-core');
      const browser = await puppeteer.launch({ browser: 'firefox', executablePath: has('firefox-esr'),
        headless: false, env: { ...process.env, ...desk.env, GNOME_ACCESSIBILITY: '1' },
        args: ['--width=1200', '--height=950'] });
      t.after(() => browser.close());
      const page = await browser.newPage();
      await page.goto(pageAddress('&keys=' + encodeURIComponent('{Enter}00000000')));
      execFileSync('xdotool', ['search', '--sync', '--onlyvisible', '--class', 'firefox',
        'windowfocus', '--sync', '%1'], { env: { ...process.env, ...desk.env } });
      await page.waitForFunction(() => document.getElementById('screen-news').textContent
          .includes('PRINT TO SCREEN OR PRINTER'), { timeout: 60000 });
      await page.focus('#screen');
      const focused = () => focusedOn(page);
      const keys = async (...names) => {
        for (const name of names) {
          desk.key(name);
          await pause(300);
        }
      };
      // To the switch, off line and on line again, by keyboard.
      await keys('Tab', 'Tab', 'Tab', 'Tab');
      assert.equal(await focused(), 'printer:0');
      // Orca's browse mode: the arrows move its caret along the switch's
      // words (never a blank), and Space chooses the position it is on.
      const caretIn = () => page.evaluate(() => {
        const at = document.getSelection().anchorNode;
        return (at?.nodeType === Node.TEXT_NODE ? at.parentElement : at)?.closest?.('label')
            ?.textContent ?? '';
      });
      for (const [move, words, position] of [['Right', 'off line', '1'], ['Left', 'on line', '0']]) {
        const before = desk.said().length;
        for (let i = 0; i < 16 && await caretIn() !== words && await printerAt(page) !== position; ++i) {
          await keys(move);
        }
        assert.doesNotMatch(desk.said().slice(before), /blank/, `${move} along the switch`);
        if (await printerAt(page) !== position) await keys('space');
        await page.waitForFunction((p) => document.querySelector('input[name="printer"]:checked')
            .value === p, { timeout: 5000 }, position);
        assert.equal(await focused(), `printer:${position}`, `after ${move}, the switch has the focus`);
      }
      // Back to the screen; the focus never left the page.
      await keys('shift+Tab', 'shift+Tab', 'shift+Tab', 'shift+Tab');
      assert.equal(await focused(), 'screen');
      assert.equal(await page.evaluate(() => document.hasFocus()), true, 'the page kept the focus');
      const from = desk.said().length;
      await keys('p', 'Return');
      await page.waitForFunction(() => document.querySelector('#printout-notice a') !== null,
          { timeout: 60000 });
      const notice = await page.$eval('#printout-notice', (e) => e.textContent);
      assert.ok(await desk.waitFor(new RegExp(notice.replace(/[:]/g, '.?')), 10000, from),
          `the printout was not announced: ${desk.said().slice(from)}`);
      // At the run-again prompt, N ends the program.
      await page.waitForFunction(() => document.getElementById('screen-news').textContent
          .includes('RUN IT AGAIN'));
      await page.focus('#screen');
      const end = desk.said().length;
      desk.key('n');
      await page.waitForFunction(() => window.chirovista.ended);
      assert.ok(await desk.waitFor(/The program ended/, 10000, end), desk.said().slice(end));
    });
