//# allFunctionsCalledOnLoad
// The page around the program: joins the screen, keys, sound, paper and
// controls, answers the program's calls (`page`, see
// src/platform/web/web_backend.cpp), and gives window.chirovista for tests.
import { Controls } from './controls.js';
import { Keys } from './keys.js';
import { Paper, joined } from './paper.js';
import { Screen } from './screen.js';
import { Sound } from './sound.js';

const status = document.getElementById('status');
const restartButton = document.getElementById('restart');

// What the test interface reports, for the run under way: `said` every
// line the live region was given (as shown, before its signs are put in
// words), `news` the last of them.
const run = { idle: 0, ended: false, events: [], said: [], news: [] };

// The sheet printouts are printed on: ?paper=a4 or the control, Letter
// otherwise; kept in the address, so that a reload keeps it.
const pageSize = document.createElement('style');
document.head.append(pageSize);
const paperSize = document.getElementById('paper-size');
function choosePaper(size) {
  const a4 = size === 'a4';
  document.documentElement.dataset.paper = a4 ? 'a4' : 'letter';
  pageSize.textContent = `@page { size: ${a4 ? 'A4' : 'letter'}; margin: 0; }`;
  paperSize.querySelector(`input[value="${a4 ? 'a4' : 'letter'}"]`).checked = true;
}
choosePaper(new URLSearchParams(location.search).get('paper'));

// The address that plays the reading typed so far: its keys (as the
// program logs them, in key script notation) and its date.
const readingLink = document.getElementById('reading-link');
const params = new URLSearchParams(location.search);
const today = new Date();
const readingDate = params.get('date') || [today.getFullYear(),
  String(today.getMonth() + 1).padStart(2, '0'), String(today.getDate()).padStart(2, '0')].join('-');
function showReadingLink() {
  const typed = run.events.filter((l) => l.startsWith('key ')).map((l) => l.slice(4)).join('');
  const address = new URL(location.href);
  address.search = '';
  if (typed) address.searchParams.set('keys', typed);
  address.searchParams.set('date', readingDate);
  if (document.documentElement.dataset.paper === 'a4') address.searchParams.set('paper', 'a4');
  readingLink.href = address.href;
}
document.getElementById('copy-link').addEventListener('click', () => {
  navigator.clipboard?.writeText(readingLink.href).then(
      () => { status.textContent = 'The link to this reading is copied.'; },
      () => { status.textContent = `The link to this reading: ${readingLink.href}`; });
  focusScreen();
});

const screen = new Screen();
const keys = new Keys();
const sound = new Sound();
const focusScreen = () => screen.focus();
const paper = new Paper(focusScreen);
const controls = new Controls({ screen, sound, typeKey: (code) => keys.push(code),
  afterUse: focusScreen });
// Like the printer switch, it keeps the focus: its arrows stay its own.
paperSize.addEventListener('change', (event) => {
  choosePaper(event.target.value);
  const address = new URL(location.href);
  address.searchParams.set('paper', event.target.value);
  history.replaceState(null, '', address);
});

function typed(event) {
  learnTheRest();
  sound.start();
  // After the end, Enter starts again (the end's notice says so).
  if (run.ended && !restartButton.hidden && event.key === 'Enter') {
    event.preventDefault();
    restartButton.click();
    return;
  }
  if (event.altKey && event.key === 'Enter') {
    event.preventDefault();
    screen.toggleFullscreen();
    return;
  }
  const key = keys.keyOf(event);
  if (key < 0) return;
  // The browser's own use of the key (help, back, scrolling) stays out.
  event.preventDefault();
  keys.push(key);
}
screen.field.addEventListener('keydown', typed);
// Keys typed after a click on the page's margin (the focus then on nothing
// in particular) are the program's too, and give the screen the focus back.
// A screen reader's browse mode leaves the focus on nothing as well, on its
// own: its keys are its own, and Space or Enter on a choice of the page's
// (the printer switch, the paper size) chooses it, as a click would.
let clickedAway = false;
document.addEventListener('pointerdown', (event) => {
  clickedAway = !event.target.closest('button, a, input, label, textarea, select, [tabindex]');
}, true);
document.addEventListener('focusin', () => { clickedAway = false; });
function choiceAtCaret() {
  const at = document.getSelection()?.anchorNode;
  const element = at?.nodeType === Node.TEXT_NODE ? at.parentElement : at;
  return element?.closest?.('fieldset label')?.querySelector('input') ?? null;
}
// In a control they are the control's: the status line says how to go back.
document.addEventListener('keydown', (event) => {
  if (event.target === document.body || event.target === document.documentElement) {
    const choice = choiceAtCaret();
    if (choice && (event.key === ' ' || event.key === 'Enter') && !event.altKey &&
        !event.ctrlKey && !event.metaKey) {
      event.preventDefault();
      choice.focus();
      if (!choice.checked) choice.click();
    } else if (clickedAway) {
      screen.focus();
      typed(event);
    }
  } else if (event.target !== screen.field && event.key.length === 1 &&
             event.key !== ' ' && keys.keyOf(event) >= 0 &&
             event.target.closest('#controls, #paper')) {
    status.textContent = 'Keys now go to the control that has the focus; ' +
        'click the screen, or press Shift+Tab to reach it, to type to the program.';
  }
});

// The program's end: said in the status line, the news emptied, and for a
// link the program cannot read, the same page without its keys.
function ended(code, line) {
  run.ended = true;
  screen.endNews();
  status.textContent = `${line} Press Enter to start again.`;
  if (code === module._cv_exit_usage()) {
    restartButton.hidden = false;
    restartButton.onclick = () => {
      const address = new URL(location.href);
      address.searchParams.delete('keys');
      address.searchParams.delete('date');
      location.assign(address);
    };
  }
}

const page = {
  takeKey: () => keys.take(),
  awaitKey: () => keys.wait(),
  sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
  awaitRestart: () => new Promise((resolve) => {
    restartButton.hidden = false;
    restartButton.onclick = () => {
      restartButton.hidden = true;
      status.textContent = '';
      run.idle = 0;
      run.ended = false;
      run.events = [];
      run.said = [];
      run.news = [];
      screen.focus();
      resolve();
    };
  }),
  blit: (pixels, w, h, firstRow, rows) => screen.blit(pixels, w, h, firstRow, rows),
  targetWidth: () => screen.canvas.width,
  targetHeight: () => screen.canvas.height,
  tone: (freq, ms) => sound.tone(freq, ms),
  stopTone: () => sound.stop(),
  paperOpen: () => { learnTheRest(); paper.open(); },
  paperWrite: (bytes) => { learnTheRest(); paper.write(bytes); },
  paperClose: () => { learnTheRest(); paper.close(); },
  paperState: () => { learnTheRest(); return controls.printerPosition; },
  event: (line) => run.events.push(line),
  // What the program tells is read at once, and shown in a task of its
  // own: the browser draws the frame first. The idle point that follows,
  // and `ended`, are queued behind it, so that each comes after its news.
  told: () => {
    const told = screen.told();
    setTimeout(() => {
      screen.show(told);
      run.said.push(...told.news);
      if (told.news.length) run.news = told.news;
    });
  },
  idle: (n) => setTimeout(() => {
    run.idle = n;
    showReadingLink();
  }),
  ended: (code, line) => setTimeout(() => ended(code, line)),
};

// The program's wasm, compiled as it arrived (index.html), instantiated
// here. Without boot.js (it did not arrive), its sign is missed, not its
// words.
const load = window.chirovistaLoad ?? {
  failed(why) {
    status.textContent = `The program could not be loaded: ${why}.`;
    const again = document.getElementById('try-again');
    again.hidden = false;
    again.onclick = () => location.reload();
  },
  loaded() {},
  over: false,
};
async function instantiateProgram(imports) {
  const compiled = await window.chirovistaProgram.compiled;
  try {
    // At once where the browser allows it: the program then draws its
    // first frame in this task, before the page's DOMContentLoaded, at
    // which the browser itself lays the page out.
    let instance;
    try {
      instance = new WebAssembly.Instance(compiled, imports);
    } catch (error) {
      if (!(error instanceof RangeError)) throw error;
      instance = await WebAssembly.instantiate(compiled, imports);
    }
    return { instance, compiled };
  } catch (error) {
    if (error instanceof WebAssembly.LinkError) {
      throw Object.assign(new Error('the program arrived damaged'), { spoilt: true });
    }
    throw error;
  }
}

// The rest is learnt once the page has shown the program's first frame,
// in a task after it; or sooner, where a key or the paper needs it.
let runtimeUp = false;
let shown = false;
let learnt = false;
function learnTheRest() {
  if (learnt || !runtimeUp) return;
  learnt = true;
  keys.learn(module);
  paper.learn(module);
  controls.learn(module);
}

// The object given is the module itself, its exports there before the
// program starts drawing.
const module = {
  page,
  printErr: (text) => console.warn(text),
  instantiateWasm(imports, receive) {
    instantiateProgram(imports).then(({ instance, compiled }) => receive(instance, compiled),
        (error) => failedToLoad(error.message, error.spoilt));
    return {};
  },
  // The program draws its first frame as soon as this returns: the rest
  // (the names of the keys, the paper kept in storage, the touch keys and
  // the printer's positions, whose room the page keeps) waits until the
  // page has shown it.
  onRuntimeInitialized: () => {
    runtimeUp = true;
    load.loaded();
    screen.learn(module);
    learnOnceShown();
  },
};

window.chirovista = {
  get idle() { return run.idle; },
  get ended() { return run.ended; },
  frame: () => module.HEAPU8.slice(module._cv_frame_rgb(),
                                   module._cv_frame_rgb() + module._cv_frame_bytes()),
  said: () => run.said.slice(),
  news: () => run.news.slice(),
  printout: () => joined(paper.printed),
  events: () => run.events.slice(),
};

// The program that does not load (its script or its wasm blocked or
// spoilt, a browser without WebAssembly) is said, with a way to try again.
function failedToLoad(why, spoilt = false) {
  run.ended = true;
  load.failed(why, { spoilt });
}
// The runtime's own words are for developers: the console has them.
module.onAbort = (what) => {
  console.warn(what);
  if (!load.over) {
    failedToLoad('it stopped as it started; try again');
  } else {
    run.ended = true;
    status.textContent = 'The program stopped unexpectedly. Reload the page to start again.';
  }
};

// Kept for offline use after the first visit, where the browser allows it
// (a page served over http(s), not opened from a file). Once the page has
// loaded: the worker's start and its copies then leave the program's start
// alone.
if ('serviceWorker' in navigator && location.protocol.startsWith('http')) {
  const register = () => navigator.serviceWorker.register('sw.js')
      .then(watchForNewBuilds).catch(() => {});
  if (document.readyState === 'complete') register();
  else window.addEventListener('load', register, { once: true });
}

// The files this page runs, by their hashed names.
const pageFiles = () => [...document.querySelectorAll(
    'script[src], link[rel="stylesheet"], link[rel="preload"]')]
    .map((e) => new URL(e.src || e.href).pathname.split('/').pop());

// A new build's worker, installed and waiting behind the one that serves
// this page. Where this page is already that build's (it came from the
// server), the worker takes over at once; where it is not (the page came
// from the copy), it is offered, and taken at the next visit.
function watchForNewBuilds(registration) {
  const consider = async (worker) => {
    if (!navigator.serviceWorker.controller) return;
    const channel = new MessageChannel();
    const answered = new Promise((resolve) => { channel.port1.onmessage = (e) => resolve(e.data); });
    worker.postMessage({ holds: pageFiles() }, [channel.port2]);
    if (await answered) {
      worker.postMessage('take-new-build');
      return;
    }
    const take = document.getElementById('take-new-build');
    document.getElementById('new-build').textContent =
        'A new version of CHIROVISTA is ready: it opens at your next visit.';
    take.hidden = false;
    take.onclick = () => {
      take.disabled = true;
      navigator.serviceWorker.addEventListener('controllerchange', () => location.reload(),
          { once: true });
      worker.postMessage('take-new-build');
    };
  };
  if (registration.waiting) consider(registration.waiting);
  registration.addEventListener('updatefound', () => {
    const worker = registration.installing;
    worker?.addEventListener('statechange', () => {
      if (worker.state === 'installed') consider(worker);
    });
  });
}

// A task after the frame that first shows the program: the browser paints
// that frame first.
function learnOnceShown() {
  if (shown && runtimeUp) setTimeout(learnTheRest);
}
// The screen's size and the focus as the page is first drawn, not before:
// either would lay the page out before the program's first frame (which is
// drawn again at the new size, before the page shows). The focus is in the
// key field before the page has loaded, so that a screen reader, told the
// page has loaded, speaks from the field rather than reading the page.
requestAnimationFrame(() => {
  screen.layout();
  focusScreen();
  shown = true;
  learnOnceShown();
});
if (typeof window.createChirovista !== 'function' || typeof WebAssembly !== 'object') {
  failedToLoad(typeof WebAssembly !== 'object' ? 'this browser cannot run WebAssembly'
    : 'a part of the page did not arrive; check the connection');
} else {
  window.createChirovista(module).catch((error) => failedToLoad(error.message || String(error)));
}
