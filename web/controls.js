//# allFunctionsCalledOnLoad
// The controls: Full screen, Mute, Text view, the printer switch (its
// positions as the program names them) and, on a touch screen, the keys the
// program asks for (as the program lists them).
export class Controls {
  #switch = document.getElementById('printer');
  #typeKey;

  // `afterUse` runs after a button is used (to give the focus back to
  // the screen); `sound` is muted by Mute; `typeKey` types a key.
  constructor({ screen, sound, typeKey, afterUse }) {
    document.getElementById('fullscreen').addEventListener('click', () => {
      screen.toggleFullscreen();
      afterUse();
    });
    const mute = document.getElementById('mute');
    mute.addEventListener('click', () => {
      sound.muted = !sound.muted;
      mute.setAttribute('aria-pressed', String(sound.muted));
      if (sound.muted) sound.stop();
      afterUse();
    });
    const textView = document.getElementById('text-view');
    // The toggle keeps the focus, so that a screen reader says its new
    // state, pressed or not pressed.
    textView.addEventListener('click', () => {
      screen.textView = !screen.textView;
      textView.setAttribute('aria-pressed', String(screen.textView));
    });
    this.#typeKey = (code) => {
      sound.start();
      typeKey(code);
      afterUse();
    };
  }

  // The touch keys and the printer switch's positions, from the program.
  learn(module) {
    const strip = document.getElementById('touch-keys');
    for (let i = 0; i < module._cv_touch_key_count(); ++i) {
      const label = module.UTF8ToString(module._cv_touch_key_label(i));
      const code = module._cv_touch_key_code(i);
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = label;
      button.setAttribute('aria-label', `Type ${label}`);
      button.addEventListener('click', () => this.#typeKey(code));
      strip.append(button);
    }
    for (let i = 0; i < module._cv_paper_switch_count(); ++i) {
      const label = document.createElement('label');
      const radio = document.createElement('input');
      radio.type = 'radio';
      radio.name = 'printer';
      radio.value = String(i);
      radio.checked = i === 0;
      // Arrow keys move along the switch: the focus stays on it, so that
      // the next arrow is the switch's too.
      // No blank before its words (the button's margin stands them off):
      // a screen reader's caret moving along the switch lands on words.
      label.append(radio, module.UTF8ToString(module._cv_paper_switch_label(i)));
      this.#switch.append(label);
    }
  }

  // The position the switch is at, as the program numbers them.
  get printerPosition() {
    const checked = this.#switch.querySelector('input[name="printer"]:checked');
    return checked ? Number(checked.value) : 0;
  }
}
