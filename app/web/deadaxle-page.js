// The page around the game: the canvas, the download's progress, the player's
// data kept in the browser (IndexedDB) and the command line from the query string
// (?autopilot&seed=1&wave=1&fixed-dt=0.02 is --autopilot --seed 1 --wave 1 --fixed-dt 0.02).
(function () {
  'use strict';
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const fill = document.getElementById('fill');
  const message = document.getElementById('message');

  function say(text) { message.textContent = text; }

  // The game draws with WebGL 2; without it there is nothing to show.
  if (!document.createElement('canvas').getContext('webgl2')) {
    say('Dead Axle needs WebGL 2, which this browser does not offer. Try a current Chrome, Firefox or Safari.');
    document.getElementById('bar').remove();
    window.Module = { noInitialRun: true, preRun: [() => { throw new Error('no WebGL 2'); }] };
    return;
  }

  // The canvas follows the window and the device's pixel ratio.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    canvas.width = Math.round(canvas.clientWidth * ratio);
    canvas.height = Math.round(canvas.clientHeight * ratio);
  }
  window.addEventListener('resize', fit);
  fit();

  // The query string as options: a bare name is a flag, name=value an option.
  function argumentsFromQuery() {
    const args = [];
    for (const [name, value] of new URLSearchParams(window.location.search)) {
      if (!/^[a-z][a-z0-9-]*$/.test(name)) continue;
      args.push('--' + name);
      if (value !== '') args.push(value);
    }
    return args;
  }

  // Browsers start sound only after the player's first touch or key: every audio
  // context the game opens (Emscripten's OpenAL) is resumed at the first input that
  // lets it start (touchend, pointerup, mousedown, keydown), and at the next ones
  // until it runs. (A touchstart does not count as such an input.)
  const audioContexts = [];
  for (const name of ['AudioContext', 'webkitAudioContext']) {
    const Original = window[name];
    if (!Original) continue;
    window[name] = class extends Original {
      constructor(...args) {
        super(...args);
        audioContexts.push(this);
        this.addEventListener('statechange', () => {
          if (this.state === 'running') console.log('Audio started');
        });
      }
    };
  }
  const startAudio = () => {
    for (const context of audioContexts)
      if (context.state === 'suspended') context.resume().catch(() => {});
    if (audioContexts.length > 0 && audioContexts.every((c) => c.state !== 'suspended'))
      for (const input of audioInputs) window.removeEventListener(input, startAudio, true);
  };
  const audioInputs = ['touchend', 'pointerup', 'mousedown', 'keydown'];
  for (const input of audioInputs) window.addEventListener(input, startAudio, true);

  // The player's data folder: IndexedDB holds it, copied after each change; but its
  // writes finish only after the frame, and a tab closed before then would lose
  // them. So each file the game commits (the store) is also kept at once in
  // localStorage, which the browser writes before the call returns, and at the
  // start that copy is laid over what IndexedDB gives back.
  const dataFolder = '/data';
  const keptPrefix = 'deadaxle:kept:';
  function bytesAsText(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return text;
  }
  function textAsBytes(text, from, to) {
    const bytes = new Uint8Array(to - from);
    for (let i = from; i < to; ++i) bytes[i - from] = text.charCodeAt(i);
    return bytes;
  }
  function readOrEmpty(path) {
    try { return FS.readFile(path); } catch (e) { return new Uint8Array(0); }
  }
  // One copy into IndexedDB at a time; a change made during one is taken by the
  // next. A copy that fails is tried once more at once: a file removed while it ran
  // (the store's -wal when the game closes it) fails it, and the next one does not
  // look for that file.
  let persisting = false, persistAgain = false, retried = false;
  const whenCopied = [];
  function persistFolder() {
    if (persisting) { persistAgain = true; return; }
    persisting = true;
    persistAgain = false;
    FS.syncfs(false, (error) => {
      persisting = false;
      if (error && !retried) {
        retried = true;
        persistFolder();
        return;
      }
      retried = false;
      if (error) console.error('Cannot keep the saved game in the browser: ' + error);
      else if (persistAgain) return persistFolder();
      for (const done of whenCopied.splice(0)) done();
    });
  }
  // Resolves when no copy into IndexedDB is under way (for the browser test).
  function dataFolderCopied() {
    return persisting ? new Promise((done) => whenCopied.push(done)) : Promise.resolve();
  }
  // A committed file and its -wal, as one entry: "<file's length>\n<file><wal>".
  function keepDataFile(path) {
    const file = readOrEmpty(path), wal = readOrEmpty(path + '-wal');
    try {
      localStorage.setItem(keptPrefix + path, file.length + '\n' + bytesAsText(file) + bytesAsText(wal));
    } catch (error) {
      // Too big for localStorage, or none: IndexedDB alone keeps it, soon.
      try { localStorage.removeItem(keptPrefix + path); } catch (e) {}
      console.error('Cannot keep ' + path + ' in the browser at once: ' + error);
    }
    persistFolder();
  }
  // Lays the files kept at once over the folder IndexedDB gave back; true when
  // there were any (IndexedDB may not have had them yet).
  function restoreKeptFiles() {
    let keys = [], restored = false;
    try {
      for (let i = 0; i < localStorage.length; ++i) keys.push(localStorage.key(i));
    } catch (e) { return false; }
    for (const key of keys) {
      if (!key.startsWith(keptPrefix + dataFolder + '/')) continue;
      const path = key.slice(keptPrefix.length), text = localStorage.getItem(key);
      const cut = text.indexOf('\n'), length = Number(text.slice(0, cut));
      if (cut < 0 || !(length >= 0) || cut + 1 + length > text.length) {
        console.error('Dropped a damaged copy of ' + path + ' kept in the browser');
        localStorage.removeItem(key);
        continue;
      }
      FS.writeFile(path, textAsBytes(text, cut + 1, cut + 1 + length));
      const wal = textAsBytes(text, cut + 1 + length, text.length);
      if (wal.length > 0) FS.writeFile(path + '-wal', wal);
      else try { FS.unlink(path + '-wal'); } catch (e) {}
      restored = true;
    }
    return restored;
  }

  window.Module = {
    canvas: canvas,
    noInitialRun: true,
    print: (line) => console.log(line),
    printErr: (line) => console.error(line),
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) fill.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + '%';
    },
    preRun: [() => {
      // The player's store lives in IndexedDB; the game starts once it is read back.
      FS.mkdir(dataFolder);
      FS.mount(IDBFS, {}, dataFolder);
      Module.addRunDependency('data');
      FS.syncfs(true, (error) => {
        if (error) console.error('Cannot read the saved game: ' + error);
        if (restoreKeptFiles()) persistFolder();
        Module.removeRunDependency('data');
      });
    }],
    keepDataFile: keepDataFile,
    dataFolderCopied: dataFolderCopied,
    onRuntimeInitialized: () => {
      loading.remove();
      canvas.focus();
      const args = argumentsFromQuery();
      // The window opens at the page's size unless the query says otherwise.
      if (!args.includes('--window-size'))
        args.push('--window-size', Math.max(64, canvas.clientWidth) + 'x' + Math.max(64, canvas.clientHeight));
      Module.callMain(['--assets', '/assets', '--data-dir', dataFolder].concat(args));
      // The game's first frame runs at the next animation frame, before this
      // callback, which was asked for after it; a game that did not start (broken
      // content, say) has stopped the runtime (ABORT) and draws none.
      requestAnimationFrame(() => {
        if (!ABORT) console.log('First frame ' + Math.round(performance.now()) + ' ms after the page was opened');
      });
    },
    onAbort: (what) => say('Dead Axle stopped: ' + what),
  };
})();
