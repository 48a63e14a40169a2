//# allFunctionsCalledOnLoad
// The screen: the picture as large as the page allows, at 4:3 and sharp;
// the field over it that takes the program's keys; and the screen as text
// for screen readers and the text view, with what the program says of it
// at each wait.

// A phone held sideways, as page.css lays it out.
const SIDEWAYS = window.matchMedia(
    '(orientation: landscape) and (max-height: 32rem) and (min-width: 40rem) and (pointer: coarse)');

// The shape the program shows its picture in (its scaler's size, put in
// as the page is built), in lowest terms: 4:3.
const SHOWN = SHOWN_SIZE_FROM_THE_SCALER;
const gcd = (a, b) => (b ? gcd(b, a % b) : a);
const SHAPE = SHOWN.map((side) => side / gcd(SHOWN[0], SHOWN[1]));

export class Screen {
  #canvas = document.getElementById('picture');
  #field = document.getElementById('screen');
  #stage = document.getElementById('stage');
  #context = this.#canvas.getContext('2d');
  #text = document.getElementById('screen-text');
  #news = document.getElementById('screen-news');
  #textView = false;
  #module = null;
  #frame = null;  // the last blit's ImageData, and the memory it shows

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
    // The field holds one blank, selected (once it has the focus): a
    // selection, not a caret, so no caret blinks (and repaints) while the
    // program waits. Whatever a paste, an input method or a click does to
    // it is undone.
    this.#field.value = '\u00a0';
    const rest = () => {
      if (this.#field.value !== '\u00a0') this.#field.value = '\u00a0';
      this.#field.select();
    };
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

  learn(module) { this.#module = module; }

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
        .reduce((sum, line) => sum + (line.offsetHeight ? line.offsetHeight + 7 : 0), 0);
    let roomH = (full ? window.innerHeight
      : window.innerHeight - 16 - shown('controls') - shown('touch-keys') - 1) - notes;
    if (!full && SIDEWAYS.matches) {
      // The keys and controls beside the screen (page.css).
      roomW -= document.getElementById('controls').offsetWidth + 8;
      roomH = window.innerHeight - 16 - notes;
    } else if (!full && roomH < window.innerHeight / 2) {
      // Zoomed in or in a short window the controls would leave the screen
      // a sliver: it takes the viewport (less the touch keys, which stay in
      // view under it), and the controls follow below.
      roomH = window.innerHeight - 16 - shown('touch-keys') - notes;
    }
    // The text view beside the picture where the room is wide, below it
    // where it is tall.
    if (this.#textView) {
      if (roomW >= roomH) roomW = Math.floor(roomW / 2); else roomH = Math.floor(roomH / 2);
    }
    // Whole device pixels at exactly the shown shape, 4k by 3k: the program
    // letterboxes any other size, a black column or row along an edge.
    const ratio = window.devicePixelRatio || 1;
    const k = Math.max(Math.ceil(40 * ratio),
        Math.floor(Math.min(roomW * ratio / SHAPE[0], roomH * ratio / SHAPE[1])));
    const w = SHAPE[0] * k;
    const h = SHAPE[1] * k;
    canvas.style.width = `${w / ratio}px`;
    canvas.style.height = `${h / ratio}px`;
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
  // The ImageData is the program's own buffer, made again only when it
  // moves (a new size, grown memory): nothing is made per frame, for the
  // collector to find while the page waits.
  blit(pixels, w, h, firstRow, rows) {
    if (w !== this.#canvas.width || h !== this.#canvas.height) return;
    const buffer = this.#module.HEAPU8.buffer;
    let frame = this.#frame;
    if (!frame || frame.buffer !== buffer || frame.pixels !== pixels ||
        frame.image.width !== w || frame.image.height !== h) {
      const data = new Uint8ClampedArray(buffer, pixels, w * h * 4);
      frame = this.#frame = { buffer, pixels, image: new ImageData(data, w, h) };
    }
    this.#context.putImageData(frame.image, 0, 0, 0, firstRow, w, rows);
  }

  // What the program tells at a wait, read at once (the program may move
  // on before the page shows it): the screen's rows of words, the lines to
  // say (empty when nothing is new) and the picture's name.
  told() {
    const module = this.#module;
    const text = (at) => module.UTF8ToString(at);
    const words = text(module._cv_screen_words());
    const news = text(module._cv_news());
    return { rows: words ? words.split('\n') : [], news: news ? news.split('\n') : [],
      spoken: text(module._cv_news_spoken()), picture: text(module._cv_picture_name()) };
  }

  // Shows what `told` read: the screen's text, the live region's news (as
  // a voice says it) and the picture's name.
  show({ rows, spoken, picture }) {
    this.#text.replaceChildren(...rows.map((words) => {
      const p = document.createElement('p');
      p.textContent = words;
      return p;
    }));
    // The same words again are no change to a screen reader: a repeat
    // ends in a no-break space, or loses it, so that it is said each time.
    if (spoken) {
      const now = this.#news.textContent;
      this.#news.textContent = now === spoken ? `${spoken}\u00a0` : spoken;
    }
    this.#canvas.setAttribute('aria-label', picture || 'The program\'s screen');
  }

  // Once the program has ended, nothing of it is left to be read as news.
  endNews() { this.#news.textContent = ''; }
}
