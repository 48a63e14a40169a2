//# allFunctionsCalledOnLoad
// What the page says while the program loads, and if a part of it cannot
// be had: a classic script, so that it runs when a page module (which stops
// them all) does not. main.js reports to it through window.chirovistaLoad.
(() => {
  const status = document.getElementById('status');
  const again = document.getElementById('try-again');
  const loading = document.getElementById('loading');
  const said = document.getElementById('loading-said');
  let done = false;
  const ours = 'chirovista-';  // the prefix of this site's offline copies

  // The offline copies of this site, dropped: a spoilt one would otherwise
  // be served again for ever.
  const dropCopies = () => (window.caches
    ? caches.keys().then((names) => Promise.all(names.filter((n) => n.startsWith(ours))
        .map((n) => caches.delete(n)))).catch(() => {})
    : Promise.resolve());

  const load = {
    // Said in the status line with Try again; `spoilt` when what arrived
    // was damaged, so that Try again fetches it anew.
    failed(why, { spoilt = false } = {}) {
      if (done) return;
      done = true;
      clearInterval(progress);
      clearTimeout(tooLong);
      loading.hidden = true;
      said.textContent = '';
      // Only what works without the program stays: the message, Try again
      // (with the focus, so that it is said with it) and the paper kept.
      for (const id of ['screen-box', 'touch-keys']) document.getElementById(id).hidden = true;
      for (const control of document.getElementById('controls').children) {
        if (control !== again && control.tagName !== 'H2') control.hidden = true;
      }
      status.textContent = `The program could not be loaded: ${why}.`;
      again.hidden = false;
      again.focus();
      again.onclick = () => {
        again.disabled = true;
        (spoilt ? dropCopies() : Promise.resolve()).then(() => location.reload());
      };
      window.dispatchEvent(new Event('chirovista-failed'));
    },
    // Nothing of the loading's is left to run while the program waits.
    loaded() {
      done = true;
      clearInterval(progress);
      clearTimeout(tooLong);
      said.textContent = '';
      loading.hidden = true;
    },
    get over() { return done; },
  };
  window.chirovistaLoad = load;

  // After a moment without the program (from the page's first request:
  // on a slow network this script itself comes late), the loading is said
  // once, out of sight, and shown over the screen as it goes (not a live
  // region: it changes four times a second).
  const tick = () => {
    if (done || performance.now() < 700) return;
    if (loading.hidden) said.textContent = 'Loading the program…';
    loading.hidden = false;
    // Counted as they arrive (index.html).
    const fetched = window.chirovistaProgram?.bytes ?? 0;
    loading.textContent = fetched
      ? `Loading the program: ${Math.round(fetched / 1024)} kB fetched…`
      : 'Loading the program…';
  };
  const progress = setInterval(tick, 250);
  tick();

  // A page module that cannot be had, or that fails as it is read.
  const main = document.getElementById('main-module');
  main.addEventListener('error', () => load.failed(
      'a part of the page did not arrive; check the connection'));
  window.addEventListener('error', (event) => {
    if (!done && event.filename && new URL(event.filename).origin === location.origin) {
      load.failed('a part of the page did not work in this browser');
    }
  });
  // Nothing at all after a long while: said, with Try again, rather than
  // a screen that stays black.
  const tooLong = setTimeout(() => {
    if (!done) load.failed('it took too long to arrive; check the connection');
  }, 60000);
})();
