// Keeps one build of the game for offline play. scripts/web fills in the build's name and its
// files; a new build is a new worker (its text differs), which fetches the new files into a
// cache of its own, takes over and drops the caches of older builds.
"use strict";
const BUILD = "@BUILD@";
const CACHE = "quellivox-" + BUILD;
const FILES = @FILES@;

// The first visit's page has just downloaded these files: they come from the browser's own cache
// where it has them, the build's (whose names are new with each build) as they are, the others
// asked after at the host (a short "not modified" when they did not change), never downloaded twice.
function cacheMode(file) {
  return file.startsWith(BUILD + "/") ? "default" : "no-cache";
}

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches.open(CACHE)
      .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: cacheMode(f) }))))
      .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith("quellivox-") && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

// The page itself comes from the network when it can (so a new build starts at the first visit
// after it went up), else, offline or after a few seconds without an answer, from the cache; the
// page of a build names its folder, whose files never change, so those come from the cache first.
const PAGE_WAIT_MS = 3000;

function cachedPage() {
  return caches.open(CACHE).then((cache) => cache.match("index.html")).then((cached) => cached || Response.error());
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === "navigate") {
    event.respondWith(new Promise((resolve) => {
      let done = false;
      const settle = (response) => { if (!done) { done = true; resolve(response); } };
      const timer = setTimeout(() => cachedPage().then(settle), PAGE_WAIT_MS);
      fetch(request).then((response) => {
        clearTimeout(timer);
        if (response.ok) settle(response); else cachedPage().then((c) => settle(c.ok ? c : response));
      }).catch(() => { clearTimeout(timer); cachedPage().then(settle); });
    }));
    return;
  }
  event.respondWith(
    caches.open(CACHE).then((cache) => cache.match(request, { ignoreSearch: true }))
      .then((cached) => cached || fetch(request)));
});
