// The page's service worker: it keeps a copy of the page's files, so that
// once visited the page opens with no network. Each request goes to the
// network first, so that a new build is seen as soon as it is served; the
// copy answers when the network does not.
const cacheName = 'conicarr-page';
// The build writes the folder's files here.
const pageFiles = [];

self.addEventListener('install', (event) => {
    event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(['./', ...pageFiles]))
        .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
    if (event.request.method !== 'GET' || new URL(event.request.url).origin !== location.origin)
        return;
    event.respondWith(fetch(event.request).then((response) => {
        if (response.ok) {
            const copy = response.clone();
            event.waitUntil(caches.open(cacheName).then((cache) => cache.put(event.request, copy)));
        }
        return response;
    }).catch(() => caches.match(event.request, { ignoreSearch: true })
        .then((kept) => kept ?? Response.error())));
});
