// sw.js -- the page's service worker: it keeps the game's files so that a
// second visit starts without the network, and a new build replaces them.
//
// tools/web_pack.py fills in the build's id and the small files to keep.
// The cache is named by the build's id; installing keeps the page, the
// manifest and the icons in it, and once this build's worker takes over
// it deletes every other build's cache.  The page itself puts the three
// big files (index.<digest>.js, .wasm, .data) into the same cache once it
// has checked their size and digest, so nothing is downloaded twice and
// nothing broken is kept.
//
// The page (a navigation) comes from the network when there is one, so a
// new build is seen at once, and from the cache when there is none; every
// other file from the cache first (the big ones are named by their
// content and never change), then from the network.
var BUILD_ID = @VP_BUILD_ID@;
var KEPT = @VP_KEPT@;
var CACHE_PREFIX = 'voreva-pellu-';
var CACHE = CACHE_PREFIX + BUILD_ID;
var PAGE = 'index.html';

self.addEventListener('install', function(event) {
  event.waitUntil(caches.open(CACHE).then(function(cache) {
    return cache.addAll(KEPT);
  }).then(function() {
    return self.skipWaiting();   // the page holds what it runs: a new build may take over at once
  }));
});

self.addEventListener('activate', function(event) {
  event.waitUntil(caches.keys().then(function(names) {
    return Promise.all(names.filter(function(name) {
      return name.indexOf(CACHE_PREFIX) === 0 && name !== CACHE;
    }).map(function(name) {
      return caches.delete(name);
    }));
  }).then(function() {
    return self.clients.claim();
  }));
});

self.addEventListener('fetch', function(event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(fetch(request).catch(function() {
      return caches.open(CACHE).then(function(cache) {
        return cache.match(PAGE);
      }).then(function(page) {
        return page || Response.error();
      });
    }));
    return;
  }
  event.respondWith(caches.open(CACHE).then(function(cache) {
    return cache.match(request, { ignoreSearch: true });
  }).then(function(kept) {
    return kept || fetch(request);
  }));
});
