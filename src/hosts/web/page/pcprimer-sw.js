// SPDX-License-Identifier: GPL-2.0-or-later
// Keeps the page's files, so the course also opens again with the network gone (a kiosk, a
// classroom). The network comes first: a server with a newer build always wins.
"use strict";
const store = "pcprimer";
const files = ["./", "index.html", "pcprimer-page.js", "pcprimer-page.css", "pcprimer.js",
  "pcprimer.wasm"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(store).then((cache) => cache.addAll(files)));
  self.skipWaiting();
});

self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(fetch(event.request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(store).then((cache) => cache.put(event.request, copy));
    }
    return response;
  }).catch(async () => {
    // The address's options (?mono) do not make another file.
    const kept = await caches.match(event.request, { ignoreSearch: true });
    return kept ?? Response.error();
  }));
});
