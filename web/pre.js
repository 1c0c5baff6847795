// Runs before the game: the profile folder in IndexedDB and a helper SDL's audio needs.
// Before the game starts: the profile's folder is kept in the browser's IndexedDB. The folder is
// mounted and read back from IndexedDB before main() runs; the game's file writer saves it after
// each write (and counts a write only once the browser has saved it).
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var folder = '/profile';
  FS.mkdir(folder);
  FS.mount(IDBFS, {}, folder);
  ENV['XDG_DATA_HOME'] = folder;
  // ?renderer=software|opengles2 chooses (the page passes it on). Otherwise WebGL is used where
  // a graphics processor backs it; a WebGL the browser emulates on the processor is slower than
  // the engine's own rasteriser, which then draws instead.
  var driver = Module['renderDriver'] || (emulatedWebGL() ? 'software' : null);
  if (driver) ENV['SDL_RENDER_DRIVER'] = driver;
  addRunDependency('profile-folder');
  FS.syncfs(true, function (err) {
    if (err) console.error('profile: the saved profile cannot be read from the browser: ' + err);
    removeRunDependency('profile-folder');
  });
});

function emulatedWebGL() {
  try {
    var gl = document.createElement('canvas').getContext('webgl');
    if (!gl) return true;
    var info = gl.getExtension('WEBGL_debug_renderer_info');
    var name = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : '';
    var lose = gl.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
    return /swiftshader|llvmpipe|softpipe|software/i.test(name);
  } catch (e) {
    return true;
  }
}

// SDL's audio starts the page's audio context through this helper (newer Emscripten releases
// have it built in): browsers let sound start only after the player's first touch, click or key.
function autoResumeAudioContext(context) {
  if (!context || context.state !== 'suspended') return;
  var events = ['keydown', 'mousedown', 'touchstart', 'pointerdown'];
  function resume() {
    context.resume().then(function () {
      events.forEach(function (e) { document.removeEventListener(e, resume, true); });
    });
  }
  events.forEach(function (e) { document.addEventListener(e, resume, true); });
}
