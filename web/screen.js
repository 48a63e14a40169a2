// The screen: the picture as large as the page allows, at 4:3 and sharp;
// the field over it that takes the program's keys; and the screen as text
// for screen readers and the text view, with what changed at each wait.

// Frames, blocks and the replacement character are drawing, not words.
const DRAWING = /[\u2500-\u259f\ufffd]/g;
// A change of more rows than a prompt or a message has is a new screen.
const WHOLE_SCREEN_ROWS = 3;

// The rows of a screen's text that hold words: row number -> its words.
function wordRows(text) {
  const rows = new Map();
  text.split('\n').slice(0, 25).forEach((row, i) => {
    const words = row.replace(DRAWING, ' ').replace(/ +/g, ' ').trim();
    if (/[\p{L}\p{N}]/u.test(words)) rows.set(i + 1, words);
  });
  return rows;
}

// How a key the program took is said, from its key script notation.
function keyName(key) {
  const name = key.replace(/^\{(.*)\}$/, '$1');
  return name === ' ' ? 'Space' : name.length === 1 ? name.toUpperCase() : name;
}

export class Screen {
  #canvas = document.getElementById('picture');
  #field = document.getElementById('screen');
  #stage = document.getElementById('stage');
  #context = this.#canvas.getContext('2d');
  #text = document.getElementById('screen-text');
  #news = document.getElementById('screen-news');
  #menus = [];  // { title, line } of each line menu
  #shownRows = new Map();
  #textView = false;
  #module = null;

  constructor() {
    window.addEventListener('resize', () => this.layout());
    // The controls and the touch keys change height as they fill (the
    // printer's positions, a status line): the screen takes the room left.
    if (window.ResizeObserver) {
      const watch = new ResizeObserver(() => this.layout());
      watch.observe(document.getElementById('controls'));
      watch.observe(document.getElementById('touch-keys'));
      for (const line of this.#stage.querySelectorAll('[role="status"]')) watch.observe(line);
    }
    // The field holds one blank, selected: a selection, not a caret, so no
    // caret blinks (and repaints) while the program waits. Whatever a paste,
    // an input method or a click does to it is undone.
    const rest = () => {
      if (this.#field.value !== '\u00a0') this.#field.value = '\u00a0';
      this.#field.select();
    };
    rest();
    for (const what of ['input', 'focus', 'pointerup']) this.#field.addEventListener(what, rest);
    document.addEventListener('fullscreenchange', () => {
      this.layout();
      this.focus();
    });
  }

  get canvas() { return this.#canvas; }
  // The element that takes the program's keys.
  get field() { return this.#field; }
  focus() { this.#field.focus(); }

  get textView() { return this.#textView; }
  set textView(on) {
    this.#textView = on;
    this.#text.classList.toggle('visually-hidden', !on);
    this.#text.classList.toggle('text-view', on);
    this.layout();
  }

  learn(module) {
    this.#module = module;
    for (let i = 0; i < module._cv_menu_count(); ++i) {
      this.#menus.push({
        title: module.UTF8ToString(module._cv_menu_title(i)).trim(),
        line: module.UTF8ToString(module._cv_menu_line(i)) });
    }
  }

  layout() {
    const canvas = this.#canvas;
    const full = document.fullscreenElement === this.#stage;
    let roomW = full ? window.innerWidth : document.documentElement.clientWidth - 16;
    // The screen, the touch keys (where shown) and the controls all in the
    // window: its height less theirs, the page's padding and the gaps.
    const shown = (id) => {
      const element = document.getElementById(id);
      return element.offsetParent === null ? 0 : element.offsetHeight + 8;
    };
    const notes = [...this.#stage.querySelectorAll('[role="status"]')]
        .reduce((sum, line) => sum + (line.offsetParent === null ? 0 : line.offsetHeight + 7), 0);
    let roomH = (full ? window.innerHeight
      : window.innerHeight - 16 - shown('controls') - shown('touch-keys') - 1) - notes;
    // Zoomed in or in a short window the controls would leave the screen
    // a sliver: it takes the viewport (less the touch keys, which stay in
    // view under it), and the controls follow below.
    if (!full && roomH < window.innerHeight / 2) {
      roomH = window.innerHeight - 16 - shown('touch-keys') - notes;
    }
    // The text view beside the picture where the room is wide, below it
    // where it is tall.
    if (this.#textView) {
      if (roomW >= roomH) roomW = Math.floor(roomW / 2); else roomH = Math.floor(roomH / 2);
    }
    const cssW = Math.max(160, Math.min(roomW, Math.floor(roomH * 4 / 3)));
    const cssH = Math.floor(cssW * 3 / 4);
    canvas.style.width = cssW + 'px';
    canvas.style.height = cssH + 'px';
    const ratio = window.devicePixelRatio || 1;
    const w = Math.round(cssW * ratio);
    const h = Math.round(cssH * ratio);
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
      if (this.#module) this.#module._cv_redraw();
    }
  }

  toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (this.#stage.requestFullscreen) {
      this.#stage.requestFullscreen().catch(() => {});
    }
  }

  // The program's scaled frame, `w` × `h` RGBA words at `pixels`, of which
  // rows `firstRow` on, `rows` of them, changed since the last.
  blit(pixels, w, h, firstRow, rows) {
    if (w !== this.#canvas.width || h !== this.#canvas.height) return;
    const data = new Uint8ClampedArray(this.#module.HEAPU8.buffer, pixels, w * h * 4);
    this.#context.putImageData(new ImageData(data, w, h), 0, 0, 0, firstRow, w, rows);
  }

  // At a wait: the screen's text, the live region's news, and the
  // picture's name by what it shows. `keys` are the keys the program took
  // since the last wait (key script notation): one that changed nothing on
  // the screen is said, so that it is known to be heard.
  read(keys = []) {
    const module = this.#module;
    const rows = wordRows(module.UTF8ToString(module._cv_screen_text()));
    this.#text.replaceChildren(...[...rows.values()].map((words) => {
      const p = document.createElement('p');
      p.textContent = words;
      return p;
    }));
    const changed = [...rows].filter(([row, words]) => this.#shownRows.get(row) !== words);
    const gone = [...this.#shownRows.keys()].filter((row) => !rows.has(row));
    const whole = changed.length + gone.length > WHOLE_SCREEN_ROWS;
    const all = [...rows.values()].join('\n');
    const menu = this.#menus.find((m) => all.includes(m.title));
    let news = whole ? [...rows.values()] : changed.map(([, words]) => words);
    if (!news.length && keys.length) {
      const key = keys[keys.length - 1];
      news = [menu && /^[1-9]$/.test(key) ? `${key} already taken` : `${keyName(key)} ignored`];
    }
    if (news.length) this.#news.textContent = news.join('\n');
    this.#shownRows = rows;
    this.#canvas.setAttribute('aria-label', menu
      ? `The drawn left hand, with ${menu.line} highlighted`
      : 'The program\'s screen');
  }

  // Once the program has ended, nothing of it is left to be read as news.
  endNews() { this.#news.textContent = ''; }
}
