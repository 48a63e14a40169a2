// The page around the program: the canvas it draws on, the keys it reads,
// the speaker, the paper and the printer switch, and window.chirovista for
// tests. The program calls `page` (see src/platform/web/web_backend.cpp).
'use strict';

(function () {
  const FRAME_BYTES = 640 * 350 * 3;
  const LINES_PER_SHEET = 66;
  const canvas = document.getElementById('screen');
  const stage = document.getElementById('stage');
  const context = canvas.getContext('2d');
  const status = document.getElementById('status');
  const restartButton = document.getElementById('restart');
  const muteButton = document.getElementById('mute');
  let module = null;

  // What the test interface reports, for the run under way.
  const run = { idle: 0, ended: false, events: [] };
  const printed = [];  // every byte printed, in chunks

  // ---- Keys: queued in order, taken by the program when it reads. ----
  const keys = [];
  let keyWaiter = null;
  function pushKey(packed) {
    keys.push(packed);
    if (keyWaiter) {
      const wake = keyWaiter;
      keyWaiter = null;
      wake();
    }
  }

  // The browser's names of the keys that reach the program as extended
  // keys, by the names the program gives them.
  const DOM_NAMES = { Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft',
    Right: 'ArrowRight', PgUp: 'PageUp', PgDn: 'PageDown', Ins: 'Insert',
    Del: 'Delete' };
  const extended = new Map();  // DOM key name -> scan code
  function learnExtendedKeys() {
    for (let i = 0; i < module._cv_extended_count(); ++i) {
      const name = module.UTF8ToString(module._cv_extended_name(i));
      extended.set(DOM_NAMES[name] || name, module._cv_extended_scan(i));
    }
  }

  // The program's key for a keydown, or -1 for one it does not take.
  function keyOf(event) {
    if (event.metaKey) return -1;
    switch (event.key) {
      case 'Enter': return 13;
      case 'Escape': return 27;
      case 'Backspace': return 8;
    }
    if (event.ctrlKey && /^[a-zA-Z]$/.test(event.key)) {
      return event.key.toUpperCase().charCodeAt(0) - 64;
    }
    if (event.altKey || event.ctrlKey) return -1;
    if (extended.has(event.key)) return 0x100 | extended.get(event.key);
    const chars = Array.from(event.key);
    if (chars.length !== 1) return -1;  // Shift, Tab, and the like
    return module._cv_cp437_code(chars[0].codePointAt(0));
  }

  canvas.addEventListener('keydown', (event) => {
    startSound();
    if (event.altKey && event.key === 'Enter') {
      event.preventDefault();
      toggleFullscreen();
      return;
    }
    if (!module) return;
    const key = keyOf(event);
    if (key < 0) return;
    // The browser's own use of the key (help, back, scrolling) stays out.
    event.preventDefault();
    pushKey(key);
  });

  // ---- The screen: as large as the page allows, at 4:3, sharp. ----
  function layout() {
    const full = document.fullscreenElement === stage;
    const room_w = full ? window.innerWidth : document.documentElement.clientWidth - 16;
    const controls = document.getElementById('controls').offsetHeight;
    const room_h = full ? window.innerHeight : window.innerHeight - controls - 40;
    const css_w = Math.max(160, Math.min(room_w, Math.floor(room_h * 4 / 3)));
    const css_h = Math.floor(css_w * 3 / 4);
    canvas.style.width = css_w + 'px';
    canvas.style.height = css_h + 'px';
    const ratio = window.devicePixelRatio || 1;
    const w = Math.round(css_w * ratio);
    const h = Math.round(css_h * ratio);
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
      if (module) module._cv_redraw();
    }
  }
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', () => {
    layout();
    canvas.focus();
  });

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => {});
    }
  }

  // ---- Sound: square waves, allowed once the person has pressed a key. ----
  let audio = null;
  let oscillator = null;
  let muted = false;
  function startSound() {
    if (audio || !window.AudioContext) return;
    audio = new AudioContext();
  }
  function stopTone() {
    if (oscillator) {
      try { oscillator.stop(); } catch (e) { /* already ended */ }
      oscillator = null;
    }
  }
  function tone(freq, ms) {
    stopTone();
    if (muted || !audio) return;
    const gain = audio.createGain();
    gain.gain.value = 0.08;
    oscillator = audio.createOscillator();
    oscillator.type = 'square';
    oscillator.frequency.value = freq;
    oscillator.connect(gain).connect(audio.destination);
    const now = audio.currentTime;
    oscillator.start(now);
    oscillator.stop(now + ms / 1000);  // it ends by itself
  }

  // ---- The screen as text: its rows that hold words, and what changed. ----
  const screenText = document.getElementById('screen-text');
  const screenNews = document.getElementById('screen-news');
  const menus = [];  // { title, line } of each line menu
  let shownRows = new Map();  // row number -> its words

  function learnMenus() {
    for (let i = 0; i < module._cv_menu_count(); ++i) {
      menus.push({ title: module.UTF8ToString(module._cv_menu_title(i)).trim(),
        line: module.UTF8ToString(module._cv_menu_line(i)) });
    }
  }
  // Frames, blocks and the replacement character are drawing, not words.
  const DRAWING = /[\u2500-\u259f\ufffd]/g;
  function wordRows(text) {
    const rows = new Map();
    text.split('\n').slice(0, 25).forEach((row, i) => {
      const words = row.replace(DRAWING, ' ').replace(/ +/g, ' ').trim();
      if (/[\p{L}\p{N}]/u.test(words)) rows.set(i + 1, words);
    });
    return rows;
  }
  // A change of more rows than a prompt or a message has is a new screen.
  const WHOLE_SCREEN_ROWS = 3;
  function readScreen() {
    const rows = wordRows(module.UTF8ToString(module._cv_screen_text()));
    screenText.replaceChildren(...[...rows.values()].map((words) => {
      const p = document.createElement('p');
      p.textContent = words;
      return p;
    }));
    const changed = [...rows].filter(([row, words]) => shownRows.get(row) !== words);
    const gone = [...shownRows.keys()].filter((row) => !rows.has(row));
    const whole = changed.length + gone.length > WHOLE_SCREEN_ROWS;
    const news = whole ? [...rows.values()] : changed.map(([, words]) => words);
    if (news.length) screenNews.textContent = news.join('\n');
    shownRows = rows;
    const all = [...rows.values()].join('\n');
    const menu = menus.find((m) => all.includes(m.title));
    canvas.setAttribute('aria-label', menu
      ? `The drawn left hand, with ${menu.line} highlighted`
      : 'The program\'s screen');
  }

  // ---- Paper: each printout as sheets of 66 lines. ----
  let printouts = 0;
  let current = null;  // { chunks, section, dirty }
  let renderPending = false;
  const printerSwitch = () =>
    Number(document.querySelector('input[name="printer"]:checked').value);

  // Code page 437 to text; CR and LF stay line ends, as on paper.
  function decode(bytes) {
    let text = '';
    for (const b of bytes) {
      text += b === 13 ? '\r' : b === 10 ? '\n' : String.fromCodePoint(module._cv_cp437_unicode(b));
    }
    return text;
  }
  function joined(chunks) {
    const length = chunks.reduce((n, c) => n + c.length, 0);
    const all = new Uint8Array(length);
    let at = 0;
    for (const c of chunks) { all.set(c, at); at += c.length; }
    return all;
  }
  function render(printout) {
    const text = decode(joined(printout.chunks));
    const lines = text.split('\r\n');
    if (lines.length && lines[lines.length - 1] === '') lines.pop();
    const sheets = [];
    for (let i = 0; i < lines.length; i += LINES_PER_SHEET) {
      sheets.push(lines.slice(i, i + LINES_PER_SHEET).join('\n'));
    }
    const section = printout.section;
    section.replaceChildren();
    const heading = document.createElement('h3');
    heading.id = `printout-${printout.number}`;
    section.setAttribute('aria-labelledby', heading.id);
    heading.textContent = `Printout ${printout.number}, ${sheets.length} ` +
        (sheets.length === 1 ? 'page' : 'pages');
    const print = document.createElement('button');
    print.type = 'button';
    print.textContent = 'Print';
    print.setAttribute('aria-label', `Print printout ${printout.number}`);
    print.addEventListener('click', () => {
      document.body.dataset.printing = printout.number;
      window.print();
      canvas.focus();
    });
    const download = document.createElement('button');
    download.type = 'button';
    download.textContent = 'Download';
    download.setAttribute('aria-label', `Download printout ${printout.number}`);
    download.addEventListener('click', () => {
      const blob = new Blob([text], { type: 'text/plain;charset=utf-8' });
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = `chirovista-printout-${printout.number}.txt`;
      link.click();
      URL.revokeObjectURL(link.href);
      canvas.focus();
    });
    section.append(heading, print, download);
    sheets.forEach((sheet, i) => {
      const pre = document.createElement('pre');
      pre.className = 'sheet';
      // A sheet wider than a small screen scrolls by itself, by keys too.
      pre.tabIndex = 0;
      pre.setAttribute('aria-label', `Printout ${printout.number}, page ${i + 1}`);
      pre.textContent = sheet;
      section.append(pre);
    });
  }
  function scheduleRender() {
    if (renderPending) return;
    renderPending = true;
    requestAnimationFrame(() => {
      renderPending = false;
      if (current) render(current);
    });
  }

  // ---- What the program calls. ----
  const page = {
    takeKey: () => (keys.length ? keys.shift() : -1),
    awaitKey: () => new Promise((resolve) => {
      if (keys.length) resolve(); else keyWaiter = resolve;
    }),
    sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
    awaitRestart: () => new Promise((resolve) => {
      restartButton.hidden = false;
      restartButton.onclick = () => {
        restartButton.hidden = true;
        status.textContent = '';
        run.idle = 0;
        run.ended = false;
        run.events = [];
        canvas.focus();
        resolve();
      };
    }),
    blit(pixels, w, h) {
      if (w !== canvas.width || h !== canvas.height) return;
      const data = new Uint8ClampedArray(module.HEAPU8.buffer, pixels, w * h * 4);
      context.putImageData(new ImageData(data, w, h), 0, 0);
    },
    frameChanged() {},
    targetWidth: () => canvas.width,
    targetHeight: () => canvas.height,
    tone,
    stopTone,
    paperOpen() {
      const section = document.createElement('section');
      section.className = 'printout';
      document.getElementById('printouts').append(section);
      current = { number: ++printouts, chunks: [], section };
      scheduleRender();
    },
    paperWrite(bytes) {
      current.chunks.push(bytes);
      printed.push(bytes);
      scheduleRender();
    },
    paperClose() {
      if (current) render(current);
      current = null;
    },
    paperState: printerSwitch,
    event: (line) => run.events.push(line),
    idle: (n) => {
      readScreen();
      run.idle = n;
    },
    ended(code, message) {
      run.ended = true;
      status.textContent = message ? `The program ended: ${message}` : 'The program ended.';
    },
  };

  // ---- The test interface. ----
  window.chirovista = {
    get idle() { return run.idle; },
    get ended() { return run.ended; },
    frame: () => module.HEAPU8.slice(module._cv_frame_rgb(),
                                     module._cv_frame_rgb() + FRAME_BYTES),
    printout: () => joined(printed),
    events: () => run.events.slice(),
  };

  // ---- Controls. ----
  document.getElementById('fullscreen').addEventListener('click', () => {
    toggleFullscreen();
    canvas.focus();
  });
  muteButton.addEventListener('click', () => {
    muted = !muted;
    muteButton.setAttribute('aria-pressed', String(muted));
    if (muted) stopTone();
    canvas.focus();
  });
  for (const radio of document.querySelectorAll('input[name="printer"]')) {
    radio.addEventListener('change', () => canvas.focus());
  }
  // On a touch screen: the keys the program asks for.
  const strip = document.getElementById('touch-keys');
  for (const [label, code] of [...'0123456789'].map((d) => [d, d.charCodeAt(0)])
           .concat([['Enter', 13], ['Esc', 27], ['I', 73], ['S', 83], ['P', 80],
                    ['R', 82], ['Y', 89], ['N', 78]])) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    button.setAttribute('aria-label', `Type ${label}`);
    button.addEventListener('click', () => {
      startSound();
      pushKey(code);
      canvas.focus();
    });
    strip.append(button);
  }

  layout();
  canvas.focus();
  // The object given is the module itself, its exports there before the
  // program starts drawing.
  const config = {
    page,
    printErr: (text) => console.warn(text),
    onRuntimeInitialized: () => {
      learnExtendedKeys();
      learnMenus();
    },
  };
  module = config;
  createChirovista(config);
})();
