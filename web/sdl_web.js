// sdl_web.js -- makes the browser's SDL draw like the desktop's for what
// the game uses, and lets the page see where the game is.
//
// The browser's SDL keeps each surface in a canvas.  As it comes, it
// ignores colour keys (magenta would show), leaves SDL_DisplayFormat out,
// fills with a 0 pixel as "transparent" (so clearing to black clears
// nothing), starts new surfaces transparent instead of black, and copies
// a whole surface back into memory after every blit onto it.  Here:
//  - SDL_SetColorKey turns the key colour's pixels transparent, once, when
//    a picture is loaded;
//  - fills and new surfaces are opaque, as on a surface without alpha;
//  - a surface's memory copy is refreshed only when the game locks it,
//    and written back to its canvas only when the canvas is next used.
// Pixel memory is RGBA bytes, the same order as SDL_MapRGB's values.

var LibraryVorevaWeb = {
  $VPWEB__deps: ['$SDL', 'vp_web_expose'],
  $VPWEB: {
    // Pixels written through a lock are copied to the canvas before the
    // canvas is drawn from or onto.
    flush: function(surfData) {
      if (!surfData.vpMemoryNewer) return;
      surfData.vpMemoryNewer = false;
      var data32 = new Uint32Array(surfData.image.data.buffer);
      data32.set(HEAP32.subarray(surfData.buffer >> 2, (surfData.buffer >> 2) + data32.length));
      surfData.ctx.putImageData(surfData.image, 0, 0);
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
    state: { frame: -1, waiting: false, stopped: -1, stopAt: -1 }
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
    surfData.vpCanvasNewer = true;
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
    dstData.vpCanvasNewer = true;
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
    surfData.vpCanvasNewer = true;
    return 0;
  },

  SDL_LockSurface__deps: ['$VPWEB', 'malloc'],
  SDL_LockSurface: function(surf) {
    var surfData = SDL.surfaces[surf];
    if (surfData.locked++ > 0) return 0;
    if (!surfData.buffer) {
      surfData.buffer = _malloc(surfData.width * surfData.height * 4);
      {{{ makeSetValue('surf', C_STRUCTS.SDL_Surface.pixels, 'surfData.buffer', 'void*') }}};
    }
    // A new surface's memory was never filled: read its canvas the first time.
    if (surfData.vpCanvasNewer !== false) {
      surfData.image = surfData.ctx.getImageData(0, 0, surfData.width, surfData.height);
      HEAPU8.set(surfData.image.data, surfData.buffer);
      surfData.vpCanvasNewer = false;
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
  vp_web_frame__deps: ['$VPWEB'],
  vp_web_frame: function(frame) {
    VPWEB.state.frame = frame;
    if (frame !== VPWEB.state.stopAt) return 0;
    VPWEB.state.stopped = frame;
    return 1;
  },
  vp_web_holding__deps: ['$VPWEB'],
  vp_web_holding: function() {
    return VPWEB.state.stopped === VPWEB.state.frame ? 1 : 0;
  },
  vp_web_waiting__deps: ['$VPWEB'],
  vp_web_waiting: function(waiting) {
    VPWEB.state.waiting = !!waiting;
  },

  // Read by the page: the game's state and whether the music plays.
  vp_web_expose__deps: ['$SDL'],
  vp_web_expose__postset: '_vp_web_expose();',
  vp_web_expose: function() {
    // Browsers start sound only from a key or click they count as the
    // player's own, and Chromium does not count modifier keys (the start
    // key Left Ctrl, the jump key Left Alt).  The browser's SDL tries once,
    // on the first key, and gives up; this tries on every key and click
    // until the sound runs.
    ['keydown', 'keyup', 'mousedown', 'pointerup', 'touchend'].forEach(function(type) {
      document.addEventListener(type, function resumeAudio() {
        if (SDL.audioContext && SDL.audioContext.state === 'suspended') SDL.audioContext.resume();
        else if (SDL.audioContext) document.removeEventListener(type, resumeAudio);
      }, true);
    });
    // Off-screen surfaces are read back whenever the game locks one:
    // keep their canvases where reading them is quick.
    var getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function(type, attributes) {
      if (type === '2d' && this !== Module['canvas'])
        attributes = Object.assign({ willReadFrequently: true }, attributes);
      return getContext.call(this, type, attributes);
    };
    VPWEB.state.stopAt = VPWEB.option('stop', -1);
    Module['vpContinue'] = function(next) {
      VPWEB.state.stopAt = next;
      VPWEB.state.stopped = -1;
    };
    Module['vpState'] = function() {
      var music = SDL.music.audio;
      return {
        frame: VPWEB.state.frame,
        waiting: VPWEB.state.waiting,
        stopped: VPWEB.state.stopped,
        audioContext: SDL.audioContext ? SDL.audioContext.state : 'none',
        audioTime: SDL.audioContext ? SDL.audioContext.currentTime : 0,
        musicLooping: !!(music && music.loop),
        musicStarted: !!(music && music.webAudioNode)
      };
    };
  }
};

mergeInto(LibraryManager.library, LibraryVorevaWeb);
