// Keeps the whole site in the browser's cache, so after the first visit the game
// starts and plays without a connection. The build writes its own stamp below:
// a new build is a new cache, and the old one is dropped once the new is in.
const BUILD = "dev";
const CACHE = "bayline-" + BUILD;
const FILES = ["./", "index.html", "bayline.js", "bayline.wasm", "bayline.data", "manifest.webmanifest", "icon.svg"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith("bayline-") && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  // Other sites (the world clock) always go to the network.
  if (new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(CACHE).then(async (cache) => {
      // The page's options are in its address; the page itself is the same.
      const hit = await cache.match(request, { ignoreSearch: true });
      return hit || fetch(request);
    }));
});
