// sdl_web.js -- makes the browser's SDL draw like the desktop's for what
// the game uses, hands it the keys the page lets through, holds it while
// the page is paused, and lets the page see where the game is.
//
// The browser's SDL keeps each surface in a canvas.  As it comes, it
// ignores colour keys (magenta would show), leaves SDL_DisplayFormat out,
// fills with a 0 pixel as "transparent" (so clearing to black clears
// nothing), starts new surfaces transparent instead of black, and copies
// a whole surface back into memory after every blit onto it.  Here:
//  - SDL_SetColorKey turns the key colour's pixels transparent, once, when
//    a picture is loaded;
//  - fills and new surfaces are opaque, as on a surface without alpha;
//  - a locked surface's memory is never read back from its canvas: the
//    game only ever writes single pixels through it (the oxygen gauge),
//    so a lock starts from memory cleared to "nothing written" (alpha 0)
//    and only the pixels written are drawn onto the canvas, when the
//    canvas is next used.
// Pixel memory is RGBA bytes, the same order as SDL_MapRGB's values, whose
// alpha byte is always 255.
//
// The page (shell.html) owns the keyboard: the browser's SDL is told not
// to listen (Module.doNotCaptureKeyboard), and the page passes on through
// Module.vpKey only the keys the game uses.  The game's two waits -- the
// title's wait for a key and the hold after a frame while the page is
// paused or a test holds it -- sleep until the page wakes them, so a
// waiting game costs nothing.

var LibraryVorevaWeb = {
  $VPWEB__deps: ['$SDL', 'vp_web_expose'],
  $VPWEB: {
    // Pixels written through a lock are drawn onto the canvas before the
    // canvas is drawn from or onto: those of the rows and columns written
    // (alpha 255), through a scratch canvas so that the others, still
    // alpha 0, leave the canvas as it was.
    flush: function(surfData) {
      if (!surfData.vpMemoryNewer) return;
      surfData.vpMemoryNewer = false;
      surfData.vpMemoryStale = true;
      var w = surfData.width, h = surfData.height, base = surfData.buffer >> 2;
      var x0 = w, y0 = h, x1 = -1, y1 = -1;
      for (var y = 0; y < h; y++) {
        var row = base + y * w;
        for (var x = 0; x < w; x++) {
          if (HEAPU32[row + x] >>> 24) {
            if (x < x0) x0 = x;
            if (x > x1) x1 = x;
            if (y < y0) y0 = y;
            y1 = y;
          }
        }
      }
      if (x1 < 0) return;
      var bw = x1 - x0 + 1, bh = y1 - y0 + 1;
      var image = new ImageData(bw, bh);
      var out = new Uint32Array(image.data.buffer);
      for (var r = 0; r < bh; r++)
        out.set(HEAPU32.subarray(base + (y0 + r) * w + x0, base + (y0 + r) * w + x0 + bw), r * bw);
      var scratch = VPWEB.scratch;
      if (!scratch || scratch.width < bw || scratch.height < bh) {
        scratch = VPWEB.scratch = document.createElement('canvas');
        scratch.width = Math.max(bw, w);
        scratch.height = Math.max(bh, h);
        VPWEB.scratchCtx = scratch.getContext('2d');
      }
      VPWEB.scratchCtx.putImageData(image, 0, 0);
      surfData.ctx.save();
      surfData.ctx.globalAlpha = 1;
      surfData.ctx.globalCompositeOperation = 'source-over';
      surfData.ctx.drawImage(scratch, 0, 0, bw, bh, x0, y0, bw, bh);
      surfData.ctx.restore();
    },
    // Sleeping waits of the game: wake() lets the one there is look again.
    waiter: null,
    wake: function() {
      var look = VPWEB.waiter;
      VPWEB.waiter = null;
      if (look) look();
    },
    // An integer option from the page's address, or fallback.
    option: function(name, fallback) {
      var value = new URLSearchParams(window.location.search).get(name);
      if (value === null || !/^-?[0-9]+$/.test(value)) return fallback;
      return parseInt(value, 10) | 0;
    },
    cssColour: function(pixel) {
      return 'rgb(' + (pixel & 255) + ',' + ((pixel >> 8) & 255) + ',' + ((pixel >> 16) & 255) + ')';
    },
    // What the page reads: frame shown, title waiting, held frame; and
    // the frame to hold at next (-1: none).
    state: { frame: -1, waiting: false, stopped: -1, stopAt: -1, paused: false, ended: false, framesHeld: 0 }
  },

  SDL_DisplayFormat__deps: ['SDL_ConvertSurface'],
  SDL_DisplayFormat: function(surf) {
    return _SDL_ConvertSurface(surf);
  },

  SDL_CreateRGBSurface__deps: ['$VPWEB'],
  SDL_CreateRGBSurface: function(flags, width, height, depth, rmask, gmask, bmask, amask) {
    var surf = SDL.makeSurface(width, height, flags, false, 'CreateRGBSurface', rmask, gmask, bmask, amask);
    if (!amask) { // no alpha channel: all zero bits, that is black
      var surfData = SDL.surfaces[surf];
      surfData.ctx.fillStyle = VPWEB.cssColour(0);
      surfData.ctx.fillRect(0, 0, width, height);
    }
    return surf;
  },

  SDL_SetColorKey__deps: ['$VPWEB'],
  SDL_SetColorKey: function(surf, flag, key) {
    if (!(flag & 0x00020000 /* SDL_SRCCOLORKEY */)) return 0; // the game never takes a key away
    var surfData = SDL.surfaces[surf];
    VPWEB.flush(surfData);
    var image = surfData.ctx.getImageData(0, 0, surfData.width, surfData.height);
    var p = image.data;
    var r = key & 255, g = (key >> 8) & 255, b = (key >> 16) & 255;
    for (var i = 0; i < p.length; i += 4) {
      if (p[i] === r && p[i + 1] === g && p[i + 2] === b) p[i + 3] = 0;
    }
    surfData.ctx.putImageData(image, 0, 0);
    return 0;
  },

  SDL_UpperBlit__deps: ['$VPWEB'],
  SDL_UpperBlit: function(src, srcrect, dst, dstrect) {
    var srcData = SDL.surfaces[src];
    var dstData = SDL.surfaces[dst];
    VPWEB.flush(srcData);
    VPWEB.flush(dstData);
    var sr = srcrect ? SDL.loadRect(srcrect) : { x: 0, y: 0, w: srcData.width, h: srcData.height };
    var dr = dstrect ? SDL.loadRect(dstrect) : { x: 0, y: 0, w: srcData.width, h: srcData.height };
    if (dstData.clipRect) {
      dr = SDL.intersectionOfRects(dstData.clipRect, dr);
      sr.w = dr.w;
      sr.h = dr.h;
      if (dstrect) SDL.updateRect(dstrect, dr);
    }
    if (sr.w <= 0 || sr.h <= 0) return 0;
    // The canvas clips a source rectangle that leaves the picture and
    // moves the destination with it, as SDL's blit does.
    var oldAlpha = dstData.ctx.globalAlpha;
    dstData.ctx.globalAlpha = srcData.alpha / 255;
    dstData.ctx.drawImage(srcData.canvas, sr.x, sr.y, sr.w, sr.h, dr.x, dr.y, sr.w, sr.h);
    dstData.ctx.globalAlpha = oldAlpha;
    return 0;
  },
  SDL_BlitSurface: 'SDL_UpperBlit',
  SDL_LowerBlit: 'SDL_UpperBlit',

  SDL_FillRect__deps: ['$VPWEB'],
  SDL_FillRect: function(surf, rect, color) {
    var surfData = SDL.surfaces[surf];
    VPWEB.flush(surfData);
    var r = rect ? SDL.loadRect(rect) : { x: 0, y: 0, w: surfData.width, h: surfData.height };
    if (surfData.clipRect) {
      r = SDL.intersectionOfRects(surfData.clipRect, r);
      if (rect) SDL.updateRect(rect, r);
    }
    surfData.ctx.save();
    surfData.ctx.fillStyle = VPWEB.cssColour(color); // opaque: the game's surfaces have no alpha
    surfData.ctx.fillRect(r.x, r.y, r.w, r.h);
    surfData.ctx.restore();
    return 0;
  },

  SDL_LockSurface__deps: ['$VPWEB', 'malloc'],
  SDL_LockSurface: function(surf) {
    var surfData = SDL.surfaces[surf];
    if (surfData.locked++ > 0) return 0;
    if (!surfData.buffer) {
      surfData.buffer = _malloc(surfData.width * surfData.height * 4);
      {{{ makeSetValue('surf', C_STRUCTS.SDL_Surface.pixels, 'surfData.buffer', 'void*') }}};
      surfData.vpMemoryStale = true;
    }
    // Written pixels already drawn are forgotten: the memory says "nothing
    // written" again (the game never reads pixels back).
    if (surfData.vpMemoryStale && !surfData.vpMemoryNewer) {
      HEAPU32.fill(0, surfData.buffer >> 2, (surfData.buffer >> 2) + surfData.width * surfData.height);
      surfData.vpMemoryStale = false;
    }
    return 0;
  },

  SDL_UnlockSurface__deps: ['$VPWEB'],
  SDL_UnlockSurface: function(surf) {
    var surfData = SDL.surfaces[surf];
    if (!surfData.locked || --surfData.locked > 0) return;
    surfData.vpMemoryNewer = true;
    if (surf == SDL.screen) VPWEB.flush(surfData); // the page shows the screen's canvas as it is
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
      VPWEB.state.waiting = true;
      function look() {
        if (VPWEB.state.paused || !SDL.pollEvent(ptr)) {
          VPWEB.waiter = look;
          return;
        }
        VPWEB.state.waiting = false;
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
