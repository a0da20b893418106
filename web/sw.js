// Keeps one build of the game for offline play. scripts/web fills in the build's name and its
// files; a new build is a new worker (its text differs), which fetches the new files into a
// cache of its own, takes over and drops the caches of older builds. A new worker that cannot
// fetch every file of its build does not install: the one before it stays, with its build.
"use strict";
const BUILD = "@BUILD@";
const CACHE = "quellivox-" + BUILD;
const FILES = @FILES@;
const SCOPE = new URL(self.registration.scope);
const PAGE = new URL("index.html", SCOPE).href;

// The first visit's page has just downloaded these files: they come from the browser's own cache
// where it has them, the build's (whose names are new with each build) as they are, the others
// asked after at the host (a short "not modified" when they did not change), never downloaded twice.
function cacheMode(file) {
  return file.startsWith(BUILD + "/") ? "default" : "no-cache";
}

// The page names its build in a meta tag, with the files of the build's folder and their sizes.
function pageBuild(text) {
  const tag = /<meta name="quellivox-build"[^>]*>/.exec(text);
  if (!tag) return null;
  const name = /content="([^"]*)"/.exec(tag[0]);
  const files = /data-files='([^']*)'/.exec(tag[0]);
  let sizes = {};
  try { sizes = files ? JSON.parse(files[1]) : {}; } catch (e) { sizes = {}; }
  return name ? { name: name[1], sizes: sizes } : null;
}

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches.open(CACHE)
      .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: cacheMode(f) })))
        .then(() => cache.match("index.html"))
        .then((page) => page.text())
        .then((text) => {
          // A deploy half done: the host's page already names another build than this worker's,
          // or a file of the build is not whole yet.
          const build = pageBuild(text);
          if (!build || build.name !== BUILD) throw new Error("the page names another build than " + BUILD);
          return Promise.all(Object.keys(build.sizes).map((name) =>
            cache.match(BUILD + "/" + name).then((r) => r ? r.blob() : null).then((blob) => {
              if (!blob || blob.size !== build.sizes[name]) throw new Error(BUILD + "/" + name + " is not whole");
            })));
        }))
      .catch((e) => caches.delete(CACHE).then(() => { throw e; }))
      .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith("quellivox-") && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

// Whether a build's folder can be had whole from the host: every file there, at its size (where
// the host says the size of what it sends as it is).
function buildReachable(build) {
  const names = Object.keys(build.sizes);
  if (names.length === 0) return Promise.resolve(false);
  return Promise.all(names.map((name) =>
    fetch(new URL(build.name + "/" + name, SCOPE).href, { method: "HEAD", cache: "no-cache" }).then((response) => {
      if (!response.ok) return false;
      const length = response.headers.get("Content-Length");
      return response.headers.get("Content-Encoding") || length === null || +length === build.sizes[name];
    }, () => false)))
    .then((found) => found.every(Boolean));
}

// A page for a navigation to url: its text as it is for the site's own page, else with the
// scope as its base (any other path of the site gives the game, whose addresses are relative).
function servePage(text, url) {
  const path = new URL(url).pathname;
  if (path !== SCOPE.pathname && path !== new URL(PAGE).pathname) {
    text = text.replace(/<head>/i, '<head><base href="' + SCOPE.href + '">');
  }
  return new Response(text, { status: 200, headers: { "Content-Type": "text/html; charset=utf-8" } });
}

function keptPageText() {
  return caches.open(CACHE).then((cache) => cache.match("index.html")).then((cached) => cached ? cached.text() : null);
}

// The page comes from the host when it can (so a new build starts at the first visit after it
// went up whole), asked after there every time (a host that sends only Last-Modified would
// otherwise leave an old page in the browser's cache), else the kept page: offline, after a few
// seconds without an answer, when the host has no such page, or when its page names a build
// that is neither the kept one nor whole on the host (a deploy half done).
const PAGE_WAIT_MS = 3000;

function networkPage() {
  return fetch(PAGE, { cache: "no-cache", credentials: "same-origin" }).then((response) => {
    if (!response.ok) return null;
    return response.text().then((text) => {
      const build = pageBuild(text);
      if (!build) return null;
      if (build.name === BUILD) return text;
      return buildReachable(build).then((whole) => whole ? text : null);
    });
  }).catch(() => null);
}

function navigation(request) {
  return new Promise((resolve) => {
    let done = false;
    const settle = (text) => { if (!done && text !== null) { done = true; resolve(text); } };
    const kept = () => keptPageText().then((text) => { if (text === null) throw new Error("no page kept"); settle(text); });
    const timer = setTimeout(() => kept().catch(() => {}), PAGE_WAIT_MS);
    networkPage().then((text) => {
      clearTimeout(timer);
      if (text !== null) settle(text); else return kept();
    }).catch(() => { if (!done) { done = true; resolve(null); } });
  }).then((text) => text === null ? fetch(request) : servePage(text, request.url));
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === "navigate") {
    if (!request.url.startsWith(SCOPE.href)) return;
    event.respondWith(navigation(request));
    return;
  }
  event.respondWith(
    caches.open(CACHE).then((cache) => cache.match(request, { ignoreSearch: true }))
      .then((cached) => cached || fetch(request)));
});
