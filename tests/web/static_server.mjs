// A static file server on loopback, at an ephemeral port, for the built
// page: GET and HEAD of the files under one folder, nothing else.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';

const types = {
    '.html': 'text/html; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.png': 'image/png',
    '.svg': 'image/svg+xml',
    '.webmanifest': 'application/manifest+json',
};

// Resolves with { origin, requested, close }: requested lists every path
// asked for, in order.
export function serveFolder(root) {
    const requested = [];
    const server = createServer(async (request, response) => {
        const path = decodeURIComponent(new URL(request.url, 'http://loopback').pathname);
        requested.push(path);
        const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
        if ((request.method !== 'GET' && request.method !== 'HEAD') || !file.startsWith(root + sep)) {
            response.writeHead(request.method === 'GET' || request.method === 'HEAD' ? 404 : 405).end();
            return;
        }
        try {
            const body = await readFile(file);
            response.writeHead(200, {
                'Content-Type': types[extname(file)] ?? 'application/octet-stream',
                'Content-Length': body.length,
                'Cache-Control': 'no-store',
            });
            response.end(request.method === 'HEAD' ? undefined : body);
        } catch {
            response.writeHead(404).end();
        }
    });
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(0, '127.0.0.1', () => {
            const { port } = server.address();
            resolve({
                origin: `http://127.0.0.1:${port}`,
                requested,
                // Open connections too, so that a page's next request finds
                // no server.
                close: () => new Promise((done) => {
                    server.close(done);
                    server.closeAllConnections();
                }),
            });
        });
    });
}
