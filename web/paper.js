//# allFunctionsCalledOnLoad
// The paper: each printout a section of sheets, as the printer's pages
// come, with Print and Download; and every byte printed, for tests.

// A printout's bytes as the program lays them out on paper: its sheets,
// each its lines of text, and for each line how a screen reader meets it
// (cv_printout_reading).
function sheetsOf(module, bytes) {
  const at = module._cv_alloc(Math.max(1, bytes.length));
  module.HEAPU8.set(bytes, at);
  const text = module.UTF8ToString(module._cv_printout_sheets(at, bytes.length));
  const reading = module.UTF8ToString(module._cv_printout_reading());
  module._cv_release(at);
  if (!text) return [];
  const readings = reading.split('\f');
  return text.split('\f').map((sheet, i) => ({ text: sheet, reading: readings[i].split('\n') }));
}

// A sheet's lines as a screen reader should meet them: a section's title a
// heading of its words, and blank lines and rules not read at all. The
// text, and so the sheet as seen and printed, is unchanged.
function fillSheet(pre, sheet) {
  const hidden = (text) => {
    const span = document.createElement('span');
    span.setAttribute('aria-hidden', 'true');
    span.textContent = text;
    return span;
  };
  let silent = '';
  const nodes = [];
  const lines = sheet.text.split('\n');
  lines.forEach((line, i) => {
    const end = i + 1 < lines.length ? '\n' : '';
    const [kind, begin, after] = sheet.reading[i].split(' ');
    if (kind === 's') {
      silent += line + end;
      return;
    }
    if (silent) nodes.push(hidden(silent));
    silent = '';
    if (kind === 'h') {
      const heading = document.createElement('span');
      heading.setAttribute('role', 'heading');
      heading.setAttribute('aria-level', '4');
      heading.textContent = line.slice(Number(begin), Number(after));
      nodes.push(hidden(line.slice(0, Number(begin))), heading,
          hidden(line.slice(Number(after))), end);
    } else {
      nodes.push(line + end);
    }
  });
  if (silent) nodes.push(hidden(silent));
  pre.replaceChildren(...nodes);
}

export function joined(chunks) {
  const length = chunks.reduce((n, c) => n + c.length, 0);
  const all = new Uint8Array(length);
  let at = 0;
  for (const c of chunks) { all.set(c, at); at += c.length; }
  return all;
}

// The paper is kept in the browser's storage for this site, so that a
// reload or another visit finds it; Clear paper throws it away.
const STORE = 'chirovista-paper';

function toBase64(bytes) {
  let text = '';
  for (const b of bytes) text += String.fromCharCode(b);
  return btoa(text);
}

function fromBase64(text) {
  return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
}

export class Paper {
  #printouts = document.getElementById('printouts');
  #kept = [];  // { number, bytes } of every whole printout, as stored
  #count = 0;
  #current = null;  // { number, chunks, section }
  #renderPending = false;
  #module = null;
  #afterUse;
  printed = [];  // every byte printed, in chunks

  // `afterUse` runs after a button of a printout is used (to give the
  // focus back to the screen).
  constructor(afterUse) { this.#afterUse = afterUse; }

  learn(module) {
    this.#module = module;
    let stored = [];
    try {
      stored = JSON.parse(localStorage.getItem(STORE) || '[]');
    } catch { /* storage refused or spoilt: no paper to give back */ }
    for (const { number, bytes } of Array.isArray(stored) ? stored : []) {
      if (!Number.isInteger(number) || typeof bytes !== 'string') continue;
      const printout = { number, chunks: [fromBase64(bytes)], section: null };
      this.#render(printout);
      if (!printout.section) continue;
      this.#kept.push({ number, bytes });
      this.#count = Math.max(this.#count, number);
    }
    document.getElementById('clear-paper').addEventListener('click', () => {
      this.#printouts.replaceChildren();
      this.#kept = [];
      this.#count = 0;
      this.#store();
      this.#showPaper();
      document.getElementById('printout-notice').replaceChildren();
      this.#afterUse();
    });
  }

  // A printout's section, made once it has a sheet to show: a printout
  // still waiting for its first bytes is no heading to find.
  #section(printout) {
    if (!printout.section) {
      const section = document.createElement('section');
      section.className = 'printout';
      const heading = document.createElement('h3');
      heading.id = `printout-${printout.number}`;
      section.setAttribute('aria-labelledby', heading.id);
      section.append(heading, ...this.#buttons(printout, section));
      this.#printouts.append(section);
      printout.section = section;
      this.#showPaper();
    }
    return printout.section;
  }

  #store() {
    try {
      if (this.#kept.length) localStorage.setItem(STORE, JSON.stringify(this.#kept));
      else localStorage.removeItem(STORE);
    } catch { /* full or refused: the paper stays on the page only */ }
  }

  open() {
    this.#current = { number: ++this.#count, chunks: [], section: null };
    this.#scheduleRender();
  }

  // The paper shown once it holds a printout, hidden while it holds none.
  #showPaper() {
    const paper = document.getElementById('paper');
    const empty = this.#printouts.childElementCount === 0;
    if (paper.hidden !== empty) {
      paper.hidden = empty;
      window.dispatchEvent(new Event('resize'));  // the screen's room
    }
  }

  write(bytes) {
    this.#current.chunks.push(bytes);
    this.printed.push(bytes);
    this.#scheduleRender();
  }

  close() {
    const printout = this.#current;
    this.#current = null;
    if (!printout) return;
    this.#render(printout);
    if (printout.section) {
      this.#keep(printout);
      this.#notice(printout);
    } else {
      this.#count = printout.number - 1;  // nothing printed: its number is free
    }
  }

  // Where the eye is, beside the controls: the printout's arrival, with a
  // link down to it.
  #notice(printout) {
    const sheets = printout.section.querySelectorAll('.sheet').length;
    const link = document.createElement('a');
    link.href = `#printout-${printout.number}`;
    link.textContent = `Printout ${printout.number} is on the paper: ${sheets} ` +
        (sheets === 1 ? 'page' : 'pages');
    document.getElementById('printout-notice').replaceChildren(link);
  }

  // The printout as it stands kept too, so that a page closed in the
  // middle of one keeps what was printed.
  #keep(printout) {
    const bytes = toBase64(joined(printout.chunks));
    const kept = this.#kept.find((k) => k.number === printout.number);
    if (kept) kept.bytes = bytes; else this.#kept.push({ number: printout.number, bytes });
    this.#store();
  }

  #scheduleRender() {
    if (this.#renderPending) return;
    this.#renderPending = true;
    requestAnimationFrame(() => {
      this.#renderPending = false;
      if (this.#current) {
        this.#render(this.#current);
        if (this.#current.section) this.#keep(this.#current);
      }
    });
  }

  #button(label, name, action) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    button.setAttribute('aria-label', name);
    button.addEventListener('click', () => {
      action();
      this.#afterUse();
    });
    return button;
  }

  // Print and Download, of the printout's sheets as they stand.
  #buttons(printout, section) {
    const { number } = printout;
    // Printed alone: the page's print sheet hides every other printout
    // while this one is marked.
    const print = this.#button('Print', `Print printout ${number}`, () => {
      for (const other of this.#printouts.querySelectorAll('[data-printing]')) {
        delete other.dataset.printing;
      }
      section.dataset.printing = '';
      document.body.dataset.printing = number;
      window.addEventListener('afterprint', () => {
        delete section.dataset.printing;
        delete document.body.dataset.printing;
      }, { once: true });
      window.print();
    });
    const download = this.#button('Download', `Download printout ${number}`, () => {
      // A form feed between sheets, as a printer takes them.
      const text = printout.sheets.map((sheet) => sheet.text + '\n').join('\f');
      const blob = new Blob([text], { type: 'text/plain;charset=utf-8' });
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = `chirovista-printout-${number}.txt`;
      link.click();
      URL.revokeObjectURL(link.href);
    });
    return [print, download];
  }

  // The printout's sheets as its bytes stand: a sheet already shown is
  // left as it is (a screen reader keeps its place in it), the last one
  // is filled again as it grows.
  #render(printout) {
    const sheets = sheetsOf(this.#module, joined(printout.chunks));
    const before = printout.sheets ?? [];  // what the shown sheets hold
    printout.sheets = sheets;
    if (!sheets.length && !printout.section) return;
    const { number } = printout;
    const section = this.#section(printout);
    section.querySelector('h3').textContent = `Printout ${number}, ${sheets.length} ` +
        (sheets.length === 1 ? 'page' : 'pages');
    const shown = [...section.querySelectorAll('.sheet')];
    for (const extra of shown.splice(sheets.length)) extra.remove();
    sheets.forEach((sheet, i) => {
      let pre = shown[i];
      if (pre && before[i]?.text === sheet.text) return;
      if (!pre) {
        pre = document.createElement('pre');
        pre.className = 'sheet';
        // A sheet wider than a small screen scrolls by itself, by keys too.
        pre.tabIndex = 0;
        pre.setAttribute('role', 'group');
        pre.setAttribute('aria-label', `Printout ${number}, page ${i + 1}`);
        section.append(pre);
      }
      fillSheet(pre, sheet);
    });
  }
}
