'use strict';
// Keeps the page working offline once it has been opened: every file of the
// page is kept in the browser's cache, and a request is answered from the
// network when it can be (so a new version shows at once) and from the
// cache when it cannot.

const kCache = 'varianza';
const kFiles = [
    './',
    'index.html',
    'varianza.css',
    'varianza.js',
    'controls.js',
    'results.js',
    'errorbox.js',
    'press.js',
    'held.js',
    'keyboard.js',
    'esci.js',
    'spoken.js',
    'latin1.js',
    'separator.js',
    'operation.js',
    'worker.js',
    'varianza-core.js',
    'varianza-core.wasm',
    'varianza.webmanifest',
    'icons/varianza-32.png',
    'icons/varianza-192.png',
    'icons/varianza-512.png',
    'fonts/LiberationSans-Regular.woff2',
    'fonts/LiberationSans-Bold.woff2',
    'fonts/LiberationSans-Italic.woff2',
    'fonts/LiberationSans-BoldItalic.woff2',
];

self.addEventListener('install', (event) => {
    event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
    event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin)
        return;
    event.respondWith(fetch(request).then((response) => {
        if (response.ok) {
            const copy = response.clone();
            event.waitUntil(caches.open(kCache).then((cache) => cache.put(request, copy)));
        }
        return response;
    }).catch(() => caches.match(request, {ignoreSearch: true}).then((cached) => cached || Response.error())));
});
