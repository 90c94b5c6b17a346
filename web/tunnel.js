// The page: builds the conic array in WebAssembly at load, then draws the
// tunnel from it whenever it moves or changes. conic_module.js holds the
// tables, the textures, the fog (the library's, darkening toward the far
// end, where many cells share a texel) and the frame; page_state.js what the page is
// set to and the link; flight.js the motion; page_view.js the drawing, the
// fitting, the messages and fullscreen; page_files.js the user's files;
// page_controls.js the inputs, keys and drops; test_handle.js what tests
// see. This file starts them in order.
import { columns, inOneFile, loadTunnelModule, missingWasm, rows } from './conic_module.js';
import { connectControls, setPaused } from './page_controls.js';
import { element, readLink, state, testing } from './page_state.js';
import { describeTables, redraw, say, unavailable, watchSize } from './page_view.js';
import { exposeHandle } from './test_handle.js';

async function start() {
    const missing = missingWasm();
    if (missing) {
        unavailable(missing);
        return;
    }
    try {
        state.module = await loadTunnelModule();
    } catch (error) {
        console.warn(error);
        unavailable('The page\'s WebAssembly module did not load, so it cannot build the tables ' +
            'or draw the tunnel. Reloading the page may help.');
        return;
    }
    state.image = new ImageData(state.module.frame, columns, rows);

    const started = performance.now();
    state.module.build();
    const took = performance.now() - started;
    state.builtCrcs = describeTables(state.module.builtTables());
    element('tables-info').textContent = `Tables built here in ${took.toFixed(1)} ms: ${state.builtCrcs}.`;

    readLink(state.settings);
    connectControls();
    if (testing)
        exposeHandle();
    watchSize();
    element('control-set').disabled = false;
    if (matchMedia('(prefers-reduced-motion: reduce)').matches && !state.settings.paused) {
        setPaused(true);
        say('Paused, as your system asks for reduced motion: press Pause or the space bar to fly.');
    }
    document.documentElement.dataset.state = 'ready';
    redraw();
    // The folder, served, installs to run offline; the page in one file
    // needs nothing more than itself.
    if (!inOneFile && 'serviceWorker' in navigator)
        navigator.serviceWorker.register('service_worker.js').catch((error) => console.warn(error));
}

start();
