// The page's service worker: keeps a copy of the page's files, so that the
// page opens and works offline once it has loaded. The network comes first,
// so that a new build shows at once; the copy serves when it fails.
const CACHE = "urllist";
const FILES = [
  "./",
  "index.html",
  "app.js",
  "engine.js",
  "worker.js",
  "style.css",
  "icon.svg",
  "urllist.js",
  "urllist.wasm",
];

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) => cache.addAll(FILES))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener("fetch", (event) => {
  const { request } = event;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    fetch(request)
      .then((response) => {
        if (response.ok) {
          const copy = response.clone();
          event.waitUntil(caches.open(CACHE).then((cache) => cache.put(request, copy)));
        }
        return response;
      })
      .catch(() => caches.match(request, { ignoreSearch: true }).then((hit) => hit || Response.error())),
  );
});
