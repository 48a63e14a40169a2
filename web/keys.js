//# allFunctionsCalledOnLoad
// Keys: the browser's key events as the program's keys, queued in order and
// taken by the program when it reads.

// The browser's names of the keys that reach the program as extended keys,
// by the names the program gives them.
const DOM_NAMES = { Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft',
  Right: 'ArrowRight', PgUp: 'PageUp', PgDn: 'PageDown', Ins: 'Insert',
  Del: 'Delete' };

// The browser's names of the keys that reach the program as characters
// with names, by the names the program gives them.
const DOM_CHAR_NAMES = { Enter: 'Enter', Esc: 'Escape', Backspace: 'Backspace' };

const BROWSER_KEYS = new Set(['F5', 'F11', 'F12']);

// The keys known by their place alone, by the names the program gives them:
// the keypad's 5 with NumLock off, which the browser calls Clear or cannot
// name.
const PLACE_NAMES = { KP5: 'Numpad5' };
const UNNAMED = new Set(['Clear', 'Unidentified']);

// The number row's places, each its digit: the program decides what a key
// there gives by its place (cv_number_row_key).
const DIGIT_PLACE = /^Digit([0-9])$/;

export class Keys {
  #queue = [];
  #waiter = null;
  #named = new Map();  // DOM key name -> the program's packed key
  #placed = new Map();  // DOM key place -> the program's packed key
  #module = null;

  // What the program says of its keys, once its module is there.
  learn(module) {
    this.#module = module;
    const bit = module._cv_key_extended_bit();
    for (let i = 0; i < module._cv_extended_count(); ++i) {
      const name = module.UTF8ToString(module._cv_extended_name(i));
      const packed = bit | module._cv_extended_scan(i);
      if (PLACE_NAMES[name]) this.#placed.set(PLACE_NAMES[name], packed);
      else this.#named.set(DOM_NAMES[name] || name, packed);
    }
    for (const [name, dom] of Object.entries(DOM_CHAR_NAMES)) {
      const text = new TextEncoder().encode(name + '\0');
      const at = module._cv_alloc(text.length);
      module.HEAPU8.set(text, at);
      this.#named.set(dom, module._cv_key_named(at));
      module._cv_release(at);
    }
  }

  // A key in the program's packing: a code, or a scan code with the
  // extended bit.
  push(packed) {
    this.#queue.push(packed);
    if (this.#waiter) {
      const wake = this.#waiter;
      this.#waiter = null;
      wake();
    }
  }

  take() { return this.#queue.length ? this.#queue.shift() : -1; }

  // Resolves once a key is there.
  wait() {
    return new Promise((resolve) => {
      if (this.#queue.length) resolve(); else this.#waiter = resolve;
    });
  }

  // The program's key for a keydown, or -1 for one it does not take. The
  // browser's own shortcuts stay the browser's: every key with Ctrl, Alt or
  // Meta (reload, print, find, bookmark, save), and F5, F11 and F12.
  keyOf(event) {
    if (!this.#module || event.metaKey || event.ctrlKey || event.altKey) return -1;
    if (BROWSER_KEYS.has(event.key)) return -1;
    if (this.#named.has(event.key)) return this.#named.get(event.key);
    if (UNNAMED.has(event.key) && this.#placed.has(event.code)) {
      return this.#placed.get(event.code);
    }
    const chars = Array.from(event.key);
    const place = DIGIT_PLACE.exec(event.code);
    if (place) {
      const typed = chars.length === 1 ? chars[0].codePointAt(0) : 0;
      const modified = event.shiftKey || event.getModifierState('AltGraph');
      const digit = this.#module._cv_number_row_key(Number(place[1]), typed, modified ? 1 : 0);
      if (digit >= 0) return digit;
    }
    if (chars.length !== 1) return -1;  // Shift, Tab, and the like
    return this.#module._cv_cp437_code(chars[0].codePointAt(0));
  }
}
