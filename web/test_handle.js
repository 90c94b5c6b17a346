// For the browser tests, only with ?test: a raw RGBA texture, a frame at a
// given place, copies of the tables and of the fog's shades.
import { textureBytes } from './conic_module.js';
import { placeAt } from './flight.js';
import { setPaused } from './page_controls.js';
import { state } from './page_state.js';
import { draw, redraw } from './page_view.js';

export function exposeHandle() {
    window.tunnelPage = {
        get rowsPerDepth() {
            return state.settings.rowsPerDepth;
        },
        settings: () => ({ ...state.settings }),
        setTexture(rgba) {
            if (rgba.length !== textureBytes)
                throw new RangeError(`a texture is ${textureBytes} bytes, not ${rgba.length}`);
            state.module.texture.set(rgba);
            redraw();
        },
        showAt(turn, move) {
            placeAt(turn, move);
            setPaused(true);
            draw();
        },
        // The last frame drawn: where it looked, and how many came before.
        place: () => ({ turn: state.frame.turn, move: state.frame.move, frames: state.frame.count }),
        builtTables: () => state.module.builtTables().slice(),
        shownTables: () => state.module.shownTables().slice(),
        shades: () => state.module.shades.slice(),
    };
}
