//# allFunctionsCalledOnLoad
// The speaker: square waves through WebAudio, allowed once the person has
// pressed a key. The audio context runs only while tones sound and for a
// second after the last (and, once, as the first key lets it), so that a
// page waiting for a key keeps the browser's audio service idle.
const LINGER_MS = 1000;

export class Sound {
  #audio = null;
  #oscillator = null;
  #sleep = 0;
  #allowed = false;  // the context has run: the browser lets it sound
  muted = false;

  // From a gesture (a key, a button), when browsers allow sound: makes the
  // context, or wakes one the browser made suspended, and lets it sleep
  // again once it has run. A context that has run once is the page's to
  // wake for a tone; keys leave it asleep.
  start() {
    if (!window.AudioContext || this.#allowed) return;
    if (!this.#audio) {
      this.#audio = new AudioContext();
      this.#audio.addEventListener('statechange', () => this.#ran());
    }
    this.#wake();
    this.#ran();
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
    if (this.muted || !this.#audio) return;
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
