// Keys: the browser's key events as the program's keys, queued in order and
// taken by the program when it reads.

// The browser's names of the keys that reach the program as extended keys,
// by the names the program gives them.
const DOM_NAMES = { Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft',
  Right: 'ArrowRight', PgUp: 'PageUp', PgDn: 'PageDown', Ins: 'Insert',
  Del: 'Delete' };

const BROWSER_KEYS = new Set(['F5', 'F11', 'F12']);

export class Keys {
  #queue = [];
  #waiter = null;
  #extended = new Map();  // DOM key name -> scan code
  #extendedBit = 0;
  #module = null;

  // What the program says of its keys, once its module is there.
  learn(module) {
    this.#module = module;
    this.#extendedBit = module._cv_key_extended_bit();
    for (let i = 0; i < module._cv_extended_count(); ++i) {
      const name = module.UTF8ToString(module._cv_extended_name(i));
      this.#extended.set(DOM_NAMES[name] || name, module._cv_extended_scan(i));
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
    switch (event.key) {
      case 'Enter': return 13;
      case 'Escape': return 27;
      case 'Backspace': return 8;
    }
    if (this.#extended.has(event.key)) {
      return this.#extendedBit | this.#extended.get(event.key);
    }
    const chars = Array.from(event.key);
    if (chars.length !== 1) return -1;  // Shift, Tab, and the like
    return this.#module._cv_cp437_code(chars[0].codePointAt(0));
  }
}
