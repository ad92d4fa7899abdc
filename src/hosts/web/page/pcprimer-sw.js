// SPDX-License-Identifier: GPL-2.0-or-later
// Keeps the page's files, so the course also opens again with the network gone (a kiosk, a
// classroom). The network comes first: a server with a newer build always wins.
"use strict";
const store = "pcprimer-page";
const files = ["index.html", "pcprimer-page.js", "pcprimer-page.css", "pcprimer.js",
  "pcprimer.wasm"];

// One copy of each file, whatever the address's options (?edition=de, ?mono): kept under its
// address without them, the folder under its index.html.
function keyOf(request) {
  const url = new URL(request.url);
  url.search = "";
  url.hash = "";
  if (url.pathname.endsWith("/")) url.pathname += "index.html";
  return url.href;
}

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(store).then((cache) => cache.addAll(files)));
  self.skipWaiting();
});

// Copies an earlier worker kept (one for each address) go.
self.addEventListener("activate", (event) => event.waitUntil((async () => {
  for (const name of await caches.keys()) if (name !== store) await caches.delete(name);
  const cache = await caches.open(store);
  for (const request of await cache.keys())
    if (keyOf(request) !== request.url) await cache.delete(request);
  await self.clients.claim();
})()));

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(store).then((cache) => cache.put(keyOf(request), copy));
    }
    return response;
  }).catch(async () => (await caches.match(keyOf(request))) ?? Response.error()));
});
