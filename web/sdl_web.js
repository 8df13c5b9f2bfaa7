// sdl_web.js -- makes the browser's SDL draw like the desktop's for what
// the game uses, hands it the keys the page lets through, holds it while
// the page is paused, and lets the page see where the game is.
//
// The browser's SDL keeps each surface in a canvas and draws with the
// canvas's own calls; as it comes, it ignores colour keys, leaves
// SDL_DisplayFormat out, fills with a 0 pixel as "transparent", and reads a
// whole canvas back into memory for every lock.  Here every surface the
// game uses lives in memory instead, as on the desktop: blits, colour keys
// and fills are done on the pixels, and the screen's pixels are put onto
// the page's canvas once, when the game flips it.  No canvas is ever read
// back.  Pixel memory is RGBA bytes, the same order as SDL_MapRGB's values,
// whose alpha byte is always 255 (the game's surfaces have no alpha).
//
// The page (shell.html) owns the keyboard: the browser's SDL is told not
// to listen (Module.doNotCaptureKeyboard), and the page passes on through
// Module.vpKey only the keys the game uses.  The game's two waits -- the
// title's wait for a key and the hold after a frame while the page is
// paused or a test holds it -- sleep until the page wakes them, so a
// waiting game costs nothing.

var LibraryVorevaWeb = {
  $VPWEB__deps: ['$SDL', 'malloc', 'vp_web_expose'],
  $VPWEB: {
    // The surface's pixels in memory.  The first time: opaque black for
    // the screen and new surfaces, and a picture's pixels, which the
    // browser's SDL decodes into a canvas, read from there once.
    pixels: function(surf) {
      var surfData = SDL.surfaces[surf];
      if (!surfData.vpReady) {
        if (!surfData.buffer) {
          surfData.buffer = _malloc(surfData.width * surfData.height * 4);
          {{{ makeSetValue('surf', C_STRUCTS.SDL_Surface.pixels, 'surfData.buffer', 'void*') }}};
        }
        if (surfData.usePageCanvas || surfData.vpNew) {
          HEAPU32.fill(0xff000000, surfData.buffer >> 2, (surfData.buffer >> 2) + surfData.width * surfData.height);
        } else {
          HEAPU8.set(surfData.ctx.getImageData(0, 0, surfData.width, surfData.height).data, surfData.buffer);
        }
        surfData.vpReady = true;
        surfData.vpKey = -1; // no colour key
      }
      return surfData;
    },
    // The page's canvas gets its one 2D context here, before the browser's
    // SDL asks for it.  Opaque, as the game's pictures are: the browser
    // then draws nothing under it and blends nothing.  And, where the
    // browser has them, through an OffscreenCanvas: each flip's picture
    // goes to the browser's compositor directly, not through the page's
    // own.  Together they spare headless Chromium some 7 % of a core, of
    // the 17-19 % a page putting 25 frames a second takes.  The
    // canvas then answers getContext('2d') with that context, for the
    // browser's SDL and for whoever reads the picture.
    screenContext: function(canvas) {
      var options = { alpha: false };
      if (!canvas.transferControlToOffscreen) {
        canvas.getContext('2d', options);
        return;
      }
      var context = canvas.transferControlToOffscreen().getContext('2d', options);
      canvas.getContext = function(type) {
        return type === '2d' ? context : null;
      };
    },
    // An integer option from the page's address, or fallback.
    option: function(name, fallback) {
      var value = new URLSearchParams(window.location.search).get(name);
      if (value === null || !/^-?[0-9]+$/.test(value)) return fallback;
      return parseInt(value, 10) | 0;
    },
    // The title waits for a key: the page is told when it starts and stops
    // waiting (it shows the touch buttons' key names meanwhile).
    setWaiting: function(waiting) {
      if (VPWEB.state.waiting === waiting) return;
      VPWEB.state.waiting = waiting;
      if (Module['vpOnTitle']) Module['vpOnTitle'](waiting);
    },
    // What the sounds being loaded are, for the page's word when the
    // browser cannot decode them: 'music' while Mix_LoadMUS runs.
    decoding: 'sounds',
    // The browser decodes the game's sounds; one it cannot decode (a
    // broken file, or a format this browser lacks) plays nothing, as on
    // the desktop, and the page says so in a line: the game goes on.
    // Also takes a browser whose decodeAudioData has callbacks only.
    catchDecodeFailures: function(ctx) {
      var decode = ctx.decodeAudioData;
      ctx.decodeAudioData = function(bytes, done) {
        var what = VPWEB.decoding;
        return new Promise(function(resolve, reject) {
          var promise = decode.call(ctx, bytes, resolve, reject);
          if (promise && promise.then) promise.then(resolve, reject);
        }).then(function(buffer) {
          if (done) done(buffer);
          return buffer;
        }, function(error) {
          if (Module['vpOnSoundFailed']) Module['vpOnSoundFailed'](what, error);
        });
      };
    },
    // Sleeping waits of the game: wake() lets the one there is look again.
    waiter: null,
    wake: function() {
      var look = VPWEB.waiter;
      VPWEB.waiter = null;
      if (look) look();
    },
    // What the page reads: frame shown, title waiting, held frame, and
    // the frame to hold at next (-1: none); paused, ended, holds so far.
    state: { frame: -1, waiting: false, stopped: -1, stopAt: -1, paused: false, ended: false, framesHeld: 0 }
  },

  SDL_CreateRGBSurface__deps: ['$VPWEB'],
  SDL_CreateRGBSurface: function(flags, width, height, depth, rmask, gmask, bmask, amask) {
    var surf = SDL.makeSurface(width, height, flags, false, 'CreateRGBSurface', rmask, gmask, bmask, amask);
    SDL.surfaces[surf].vpNew = true;
    VPWEB.pixels(surf);
    return surf;
  },

  SDL_DisplayFormat__deps: ['$VPWEB', 'SDL_CreateRGBSurface'],
  SDL_DisplayFormat: function(surf) {
    var from = VPWEB.pixels(surf);
    var copy = _SDL_CreateRGBSurface(0, from.width, from.height, 32, 0, 0, 0, 0);
    var to = VPWEB.pixels(copy);
    HEAPU32.copyWithin(to.buffer >> 2, from.buffer >> 2, (from.buffer >> 2) + from.width * from.height);
    return copy;
  },

  SDL_SetColorKey__deps: ['$VPWEB'],
  SDL_SetColorKey: function(surf, flag, key) {
    VPWEB.pixels(surf).vpKey = (flag & 0x00020000 /* SDL_SRCCOLORKEY */) ? (key | 0xff000000) >>> 0 : -1;
    return 0;
  },

  // SDL's blit: the source rectangle clipped to the source, the
  // destination to its surface, the destination rectangle given back
  // clipped; the key colour's pixels left out.
  SDL_UpperBlit__deps: ['$VPWEB'],
  SDL_UpperBlit: function(src, srcrect, dst, dstrect) {
    var from = VPWEB.pixels(src), to = VPWEB.pixels(dst);
    // Read field by field: no object for each of a frame's many blits.
    var sx = 0, sy = 0, w = from.width, h = from.height, dx = 0, dy = 0;
    if (srcrect) {
      sx = {{{ makeGetValue('srcrect', C_STRUCTS.SDL_Rect.x, 'i32') }}};
      sy = {{{ makeGetValue('srcrect', C_STRUCTS.SDL_Rect.y, 'i32') }}};
      w = {{{ makeGetValue('srcrect', C_STRUCTS.SDL_Rect.w, 'i32') }}};
      h = {{{ makeGetValue('srcrect', C_STRUCTS.SDL_Rect.h, 'i32') }}};
    }
    if (dstrect) {
      dx = {{{ makeGetValue('dstrect', C_STRUCTS.SDL_Rect.x, 'i32') }}};
      dy = {{{ makeGetValue('dstrect', C_STRUCTS.SDL_Rect.y, 'i32') }}};
    }
    if (sx < 0) { w += sx; dx -= sx; sx = 0; }
    if (sy < 0) { h += sy; dy -= sy; sy = 0; }
    w = Math.min(w, from.width - sx);
    h = Math.min(h, from.height - sy);
    if (dx < 0) { w += dx; sx -= dx; dx = 0; }
    if (dy < 0) { h += dy; sy -= dy; dy = 0; }
    w = Math.min(w, to.width - dx);
    h = Math.min(h, to.height - dy);
    if (dstrect) {
      {{{ makeSetValue('dstrect', C_STRUCTS.SDL_Rect.x, 'dx', 'i32') }}};
      {{{ makeSetValue('dstrect', C_STRUCTS.SDL_Rect.y, 'dy', 'i32') }}};
      {{{ makeSetValue('dstrect', C_STRUCTS.SDL_Rect.w, 'Math.max(w, 0)', 'i32') }}};
      {{{ makeSetValue('dstrect', C_STRUCTS.SDL_Rect.h, 'Math.max(h, 0)', 'i32') }}};
    }
    if (w <= 0 || h <= 0) return 0;
    var key = from.vpKey, s0 = (from.buffer >> 2) + sy * from.width + sx, d0 = (to.buffer >> 2) + dy * to.width + dx;
    for (var y = 0; y < h; y++) {
      var s = s0 + y * from.width, d = d0 + y * to.width;
      if (key < 0) {
        HEAPU32.copyWithin(d, s, s + w);
      } else {
        for (var x = 0; x < w; x++) {
          var pixel = HEAPU32[s + x];
          if (pixel !== key) HEAPU32[d + x] = pixel;
        }
      }
    }
    return 0;
  },
  SDL_BlitSurface: 'SDL_UpperBlit',
  SDL_LowerBlit: 'SDL_UpperBlit',

  SDL_FillRect__deps: ['$VPWEB'],
  SDL_FillRect: function(surf, rect, color) {
    var to = VPWEB.pixels(surf);
    var r = rect ? SDL.loadRect(rect) : { x: 0, y: 0, w: to.width, h: to.height };
    var x0 = Math.max(r.x, 0), y0 = Math.max(r.y, 0);
    var x1 = Math.min(r.x + r.w, to.width), y1 = Math.min(r.y + r.h, to.height);
    if (rect) SDL.updateRect(rect, { x: x0, y: y0, w: Math.max(x1 - x0, 0), h: Math.max(y1 - y0, 0) });
    var pixel = (color | 0xff000000) >>> 0; // opaque: the game's surfaces have no alpha
    for (var y = y0; y < y1; y++) {
      var row = (to.buffer >> 2) + y * to.width;
      HEAPU32.fill(pixel, row + x0, row + x1);
    }
    return 0;
  },

  // The pixels are always in memory: a lock has nothing to do.
  SDL_LockSurface__deps: ['$VPWEB'],
  SDL_LockSurface: function(surf) {
    VPWEB.pixels(surf);
    return 0;
  },
  SDL_UnlockSurface: function(surf) {},

  // The screen's pixels onto the page's canvas.
  SDL_Flip__deps: ['$VPWEB'],
  SDL_Flip: function(surf) {
    var screen = VPWEB.pixels(surf);
    var bytes = screen.width * screen.height * 4;
    if (!screen.vpImage || screen.vpImage.data.buffer !== HEAPU8.buffer || screen.vpImageAt !== screen.buffer) {
      screen.vpImage = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, screen.buffer, bytes), screen.width,
                                     screen.height);
      screen.vpImageAt = screen.buffer;
    }
    screen.ctx.putImageData(screen.vpImage, 0, 0);
    return 0;
  },
  SDL_UpdateRect__deps: ['SDL_Flip'],
  SDL_UpdateRect: function(surf, x, y, w, h) {
    _SDL_Flip(surf);
  },

  // The music, loaded as the browser's mixer does, marked as the music
  // for the page's word should the browser fail to decode it.
  Mix_LoadMUS__deps: ['$VPWEB', 'Mix_LoadWAV_RW', 'SDL_RWFromFile', 'SDL_FreeRW'],
  Mix_LoadMUS: function(filename) {
    VPWEB.decoding = 'music';
    try {
      var rwops = _SDL_RWFromFile(filename, 0);
      var result = _Mix_LoadWAV_RW(rwops, 0);
      _SDL_FreeRW(rwops);
      return result;
    } finally {
      VPWEB.decoding = 'sounds';
    }
  },

  // Missing from the browser's mixer: music from a stream of bytes.  The
  // page's audio engine tells the format from the bytes themselves.
  Mix_LoadMUSType_RW__deps: ['Mix_LoadWAV_RW'],
  Mix_LoadMUSType_RW: function(rwops, type, freesrc) {
    return _Mix_LoadWAV_RW(rwops, freesrc);
  },

  // The page's options and what it may watch.
  vp_web_option__deps: ['$VPWEB'],
  vp_web_option: function(name, fallback) {
    return VPWEB.option(UTF8ToString(name), fallback);
  },

  // The title's wait for a key: asleep until the page passes one on (and
  // not while the page is paused).
  SDL_WaitEvent__deps: ['$VPWEB', '$SDL'],
  SDL_WaitEvent: function(ptr) {
    return Asyncify.handleSleep(function(wakeUp) {
      VPWEB.setWaiting(true);
      function look() {
        if (VPWEB.state.paused || !SDL.pollEvent(ptr)) {
          VPWEB.waiter = look;
          return;
        }
        VPWEB.setWaiting(false);
        wakeUp(1);
      }
      look();
    });
  },

  // Frame `frame` of play is on the canvas: the page may hold the game
  // there, while it is paused or while a test asks (the address's "stop"
  // option and Module.vpContinue).  Returns at once when nothing holds it.
  vp_web_frame_shown__deps: ['$VPWEB'],
  vp_web_frame_shown: function(frame) {
    var state = VPWEB.state;
    if (Asyncify.state === Asyncify.State.Normal) { // not coming back from the hold
      state.frame = frame;
      if (frame === state.stopAt) state.stopped = frame;
      if (!state.paused && state.stopped !== frame) return;
    }
    return Asyncify.handleSleep(function(wakeUp) {
      state.framesHeld++;
      function look() {
        if (state.paused || state.stopped === state.frame) {
          VPWEB.waiter = look;
          return;
        }
        wakeUp(0);
      }
      look();
    });
  },

  // The player quit: the page offers to play again and the game sleeps
  // until the player takes the offer.
  vp_web_wait_play_again__deps: ['$VPWEB'],
  vp_web_wait_play_again: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      VPWEB.state.ended = true;
      if (Module['vpOnEnded']) Module['vpOnEnded']();
      function look() {
        if (VPWEB.state.ended) {
          VPWEB.waiter = look;
          return;
        }
        wakeUp(0);
      }
      look();
    });
  },

  // The music the page carries compressed, loaded by the page's audio
  // engine from the bytes in the data package.
  vp_web_music_file__deps: ['$VPWEB'],
  vp_web_music_file: function() {
    var name = Module['vpMusicFile'] || '';
    var size = lengthBytesUTF8(name) + 1;
    var at = _malloc(size);
    stringToUTF8(name, at, size);
    return at;
  },

  // The page reads the gamepad itself (its standard mapping): the game
  // sees its buttons as keys, like the desktop's pad, and no joystick.
  SDL_NumJoysticks: function() {
    return 0;
  },

  // What the page calls.
  vp_web_expose__deps: ['$SDL', '$VPWEB'],
  vp_web_expose__postset: '_vp_web_expose();',
  vp_web_expose: function() {
    // The game's sound needs no short delay: large buffers let the audio
    // threads wake less often.  Made before the browser's SDL makes its own.
    if (typeof AudioContext != 'undefined') {
      SDL.audioContext = new AudioContext({ latencyHint: 'playback' });
      VPWEB.catchDecodeFailures(SDL.audioContext);
    }
    VPWEB.screenContext(Module['canvas']);
    VPWEB.state.stopAt = VPWEB.option('stop', -1);
    Module['vpContinue'] = function(next) {
      VPWEB.state.stopAt = next;
      VPWEB.state.stopped = -1;
      VPWEB.wake();
    };
    // A key event for the game ({type: 'keydown' or 'keyup', keyCode,
    // location}), from the keyboard, a touch button or the gamepad.
    Module['vpKey'] = function(event) {
      if (!SDL.events) return; // the game has not opened SDL yet
      SDL.events.push(event);
      VPWEB.wake();
    };
    Module['vpPause'] = function(paused) {
      VPWEB.state.paused = !!paused;
      if (SDL.audioContext) {
        if (paused) SDL.audioContext.suspend();
        else SDL.audioContext.resume();
      }
      VPWEB.wake();
    };
    Module['vpPlayAgain'] = function() {
      VPWEB.state.ended = false;
      VPWEB.wake();
    };
    Module['vpAudio'] = function() {
      return SDL.audioContext;
    };
    Module['vpState'] = function() {
      var music = SDL.music && SDL.music.audio;
      return {
        frame: VPWEB.state.frame,
        waiting: VPWEB.state.waiting,
        stopped: VPWEB.state.stopped,
        paused: VPWEB.state.paused,
        ended: VPWEB.state.ended,
        framesHeld: VPWEB.state.framesHeld,
        audioContext: SDL.audioContext ? SDL.audioContext.state : 'none',
        audioTime: SDL.audioContext ? SDL.audioContext.currentTime : 0,
        musicLooping: !!(music && music.loop),
        musicStarted: !!(music && music.webAudioNode),
        musicSeconds: music && music.webAudioNode && music.webAudioNode.buffer ? music.webAudioNode.buffer.duration : 0
      };
    };
  }
};

mergeInto(LibraryManager.library, LibraryVorevaWeb);
