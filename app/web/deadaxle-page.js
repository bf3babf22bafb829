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

  const dataFolder = '/data';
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
        Module.removeRunDependency('data');
      });
    }],
    onRuntimeInitialized: () => {
      loading.remove();
      canvas.focus();
      const args = argumentsFromQuery();
      // The window opens at the page's size unless the query says otherwise.
      if (!args.includes('--window-size'))
        args.push('--window-size', Math.max(64, canvas.clientWidth) + 'x' + Math.max(64, canvas.clientHeight));
      Module.callMain(['--assets', '/assets', '--data-dir', dataFolder].concat(args));
    },
    onAbort: (what) => say('Dead Axle stopped: ' + what),
  };
})();
