// The speaker: square waves through WebAudio, allowed once the person has
// pressed a key.
export class Sound {
  #audio = null;
  #oscillator = null;
  muted = false;

  // From a gesture (a key, a button), when browsers allow sound.
  start() {
    if (this.#audio || !window.AudioContext) return;
    this.#audio = new AudioContext();
  }

  stop() {
    if (this.#oscillator) {
      try { this.#oscillator.stop(); } catch (e) { /* already ended */ }
      this.#oscillator = null;
    }
  }

  tone(freq, ms) {
    this.stop();
    if (this.muted || !this.#audio) return;
    const gain = this.#audio.createGain();
    gain.gain.value = 0.08;
    this.#oscillator = this.#audio.createOscillator();
    this.#oscillator.type = 'square';
    this.#oscillator.frequency.value = freq;
    this.#oscillator.connect(gain).connect(this.#audio.destination);
    const now = this.#audio.currentTime;
    this.#oscillator.start(now);
    this.#oscillator.stop(now + ms / 1000);  // it ends by itself
  }
}
