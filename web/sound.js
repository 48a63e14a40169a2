//# allFunctionsCalledOnLoad
// The speaker: square waves through WebAudio, allowed once the person has
// pressed a key. The audio context is made for the first tone, not before
// (making one starts the browser's audio service), and runs only while
// tones sound and for a second after the last, so that a page waiting for
// a key keeps that service idle.
const LINGER_MS = 1000;

export class Sound {
  #audio = null;
  #oscillator = null;
  #sleep = 0;
  #pressed = false;  // a key or a button: browsers allow sound from now
  #allowed = false;  // the context has run: the browser lets it sound
  muted = false;

  // From a gesture (a key, a button), when browsers allow sound. A context
  // the browser made suspended, and that has not run yet, is woken here,
  // where a gesture lets it; one that has run is the page's to wake for a
  // tone, and keys leave it asleep.
  start() {
    this.#pressed = true;
    if (this.#audio && !this.#allowed) this.#wake();
  }

  stop() {
    if (this.#oscillator) {
      try { this.#oscillator.stop(); } catch (e) { /* already ended */ }
      this.#oscillator = null;
      this.#sleepAfter(LINGER_MS);
    }
  }

  tone(freq, ms) {
    this.stop();
    if (this.muted || !this.#pressed || !window.AudioContext) return;
    if (!this.#audio) {
      // Mostly asked for as the program answers a key, in that key's task.
      // Where the browser still makes it suspended, the next key wakes it.
      this.#audio = new AudioContext();
      this.#audio.addEventListener('statechange', () => this.#ran());
    }
    // A suspended context keeps its clock still: the tone starts when it
    // runs again, whole.
    this.#wake();
    const gain = this.#audio.createGain();
    gain.gain.value = 0.08;
    this.#oscillator = this.#audio.createOscillator();
    this.#oscillator.type = 'square';
    this.#oscillator.frequency.value = freq;
    this.#oscillator.connect(gain).connect(this.#audio.destination);
    const now = this.#audio.currentTime;
    this.#oscillator.start(now);
    this.#oscillator.stop(now + ms / 1000);  // it ends by itself
    this.#sleepAfter(ms + LINGER_MS);
  }

  // Once the context has run, it sleeps unless a tone sounds.
  #ran() {
    if (this.#allowed || this.#audio.state !== 'running') return;
    this.#allowed = true;
    if (!this.#oscillator) this.#sleepAfter(0);
  }

  #wake() {
    clearTimeout(this.#sleep);
    if (this.#audio.state === 'suspended') this.#audio.resume().catch(() => {});
  }

  #sleepAfter(ms) {
    clearTimeout(this.#sleep);
    this.#sleep = setTimeout(() => {
      if (this.#audio.state === 'running') this.#audio.suspend().catch(() => {});
    }, ms);
  }
}
