// The flight through the tunnel: where it is, and how far each frame takes
// it at the speeds set, whatever the display's rate.
import { state, wrap } from './page_state.js';

// Frames further apart than this are a gap (a hidden tab, a stalled page):
// the flight goes on by one frame's step, not by the time missed.
const gapMs = 100;

export const moving = () => !state.settings.paused && (state.settings.forward !== 0 || state.settings.turning !== 0);

// The display's rate, in whole frames a second, from the mean of the last
// 60 frame intervals, in which the jitter of single timestamps cancels out.
// It changes only when off by more than a frame a second, so that a steady
// display's holds still; the position is kept in the new rate's units.
function learnRate(interval) {
    const { motion } = state;
    motion.intervals.push(interval);
    if (motion.intervals.length > 60)
        motion.intervals.shift();
    if (motion.intervals.length < 30)
        return;
    const measured = (1000 * motion.intervals.length) / motion.intervals.reduce((sum, value) => sum + value, 0);
    if (Math.abs(measured - motion.rate) <= 1)
        return;
    const rate = Math.min(500, Math.max(20, Math.round(measured)));
    motion.turn = Math.round((motion.turn * rate) / motion.rate);
    motion.move = Math.round((motion.move * rate) / motion.rate);
    motion.rate = rate;
}

// A frame late by whole frames steps as many; after a gap, one.
export function advance(time) {
    const { motion, settings } = state;
    let frames = 1;
    if (motion.lastTime !== null) {
        const interval = time - motion.lastTime;
        if (interval > 0 && interval <= gapMs) {
            frames = Math.max(1, Math.round((interval * motion.rate) / 1000));
            learnRate(interval / frames);
        }
    }
    motion.lastTime = time;
    const period = 256 * motion.rate;
    motion.move = wrap(motion.move - settings.forward * frames, period);
    motion.turn = wrap(motion.turn + settings.turning * frames, period);
    state.frame.dirty = true;
}

// The flight at a texel's place, as the test handle and a reset put it.
export function placeAt(turn, move) {
    state.motion.turn = wrap(turn) * state.motion.rate;
    state.motion.move = wrap(move) * state.motion.rate;
}
