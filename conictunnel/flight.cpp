/*
 * Keeps the tunnel's flight at an even speed whatever the display's rate. Positions are whole
 * numbers in units of 1/rate of a texel, so adding a speed once a frame moves the view by that
 * many texels a second with no rounding error building up. advanceTo turns a timestamp into a
 * count of frames, refines the measured rate and steps the positions; viewOf then reads them as
 * texels. Key and drag changes act on the settings, which the next step picks up.
 */
#include "flight.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Frames further apart than this are a gap (a stalled machine, a window
// that was hidden): the flight goes on by one frame's step, not by the time
// missed.
constexpr double gapMs = 100;

std::int64_t wrap(std::int64_t value, std::int64_t period)
{
    // In C++ the remainder takes the sign of the value: -3 % 256 is -3, and adding the period
    // makes it 253.
    return ((value % period) + period) % period;
}

int texel(std::int64_t position, int rate)
{
    // At rate 60, position 150 is texel 2. Positions are kept within 256 * rate, so the quotient
    // already lies in 0 to 255.
    return static_cast<int>(position / rate) & 255;
}

// The display's rate, in whole frames a second, from the mean of the last
// 60 intervals, in which the jitter of single timestamps cancels out. It
// changes only when off by more than a frame a second, so that a steady
// display's holds still; the position is kept in the new rate's units.
void learnRate(Motion& motion, double interval)
{
    // Once the array is full, the oldest interval is rotated to the end and overwritten there.
    const int held = static_cast<int>(motion.intervals.size());
    if (motion.intervalCount == held)
        std::rotate(motion.intervals.begin(), motion.intervals.begin() + 1, motion.intervals.end());
    else
        ++motion.intervalCount;
    motion.intervals[static_cast<std::size_t>(motion.intervalCount - 1)] = interval;
    // Too few intervals yet for a steady mean; the rate stays as it was.
    if (motion.intervalCount < held / 2)
        return;
    const double sum = std::accumulate(motion.intervals.begin(), motion.intervals.begin() + motion.intervalCount, 0.0);
    const double measured = 1000.0 * motion.intervalCount / sum;
    if (std::abs(measured - motion.rate) <= 1)
        return;
    // The lower bound also keeps the rate from reaching 0, which texel divides by.
    const int rate = std::clamp(static_cast<int>(std::lround(measured)), 20, 500);
    // Rescaled so the picture does not jump: 6000 at rate 60 is texel 100, and at 144 it becomes
    // 14400, texel 100 again. Rounding can land on the new period itself, hence the wrap after it.
    motion.turn = std::llround(static_cast<double>(motion.turn) * rate / motion.rate);
    motion.move = std::llround(static_cast<double>(motion.move) * rate / motion.rate);
    motion.turn = wrap(motion.turn, 256 * static_cast<std::int64_t>(rate));
    motion.move = wrap(motion.move, 256 * static_cast<std::int64_t>(rate));
    motion.rate = rate;
}

int nextChoice(int value)
{
    const auto at = std::find(rowsPerDepthChoices.begin(), rowsPerDepthChoices.end(), value);
    // The last choice, or a value not among them, leads back to the first.
    return at == rowsPerDepthChoices.end() || at + 1 == rowsPerDepthChoices.end() ? rowsPerDepthChoices.front()
                                                                                  : *(at + 1);
}

}  // namespace

bool moving(const Settings& settings)
{
    // stepFrames and advanceTo do not look at paused; a caller has to ask here first.
    return !settings.paused && (settings.forward != 0 || settings.turning != 0);
}

void stepFrames(Motion& motion, const Settings& settings, int frames)
{
    const std::int64_t period = 256 * static_cast<std::int64_t>(motion.rate);
    // Flying forward lowers the position, turning right raises it.
    motion.move = wrap(motion.move - static_cast<std::int64_t>(settings.forward) * frames, period);
    motion.turn = wrap(motion.turn + static_cast<std::int64_t>(settings.turning) * frames, period);
}

void advanceTo(Motion& motion, const Settings& settings, double time)
{
    // The first call, a gap, or a clock that stood still or went back counts as one frame and
    // teaches no rate.
    int frames = 1;
    if (motion.lastTime) {
        const double interval = time - *motion.lastTime;
        if (interval > 0 && interval <= gapMs) {
            // At rate 60 an interval of 33.4 ms is 2 frames, and 16.7 ms is learned, so a dropped
            // frame does not pass for a slower display.
            frames = std::max(1, static_cast<int>(std::lround(interval * motion.rate / 1000)));
            learnRate(motion, interval / frames);
        }
    }
    // Set after a gap too, so that the next interval is measured from here.
    motion.lastTime = time;
    stepFrames(motion, settings, frames);
}

conicarr::TunnelView viewOf(const Motion& motion, const Settings& settings)
{
    return conicarr::TunnelView{texel(motion.turn, motion.rate), texel(motion.move, motion.rate),
                                settings.rowsPerDepth};
}

void applyChange(Change change, Settings& settings, Motion& motion, const Settings& start, int textureCount)
{
    const auto nudge = [](int& speed, int by) { speed = std::clamp(speed + by, -maxSpeed, maxSpeed); };
    switch (change) {
    case Change::pause:
        settings.paused = !settings.paused;
        break;
    case Change::faster:
        nudge(settings.forward, speedKeyStep);
        break;
    case Change::slower:
        nudge(settings.forward, -speedKeyStep);
        break;
    case Change::turnRight:
        nudge(settings.turning, speedKeyStep);
        break;
    case Change::turnLeft:
        nudge(settings.turning, -speedKeyStep);
        break;
    case Change::backToStart:
        settings.forward = start.forward;
        settings.turning = start.turning;
        motion.turn = motion.move = 0;
        break;
    case Change::fog:
        settings.fog = !settings.fog;
        break;
    case Change::rowsPerDepth:
        settings.rowsPerDepth = nextChoice(settings.rowsPerDepth);
        break;
    case Change::moreRepeats:
        settings.repeats = std::min(settings.repeats + 1, maxRepeats);
        break;
    case Change::fewerRepeats:
        settings.repeats = std::max(settings.repeats - 1, 1);
        break;
    case Change::twistMore:
        settings.twist = std::min(settings.twist + 1, maxTwist);
        break;
    case Change::twistLess:
        settings.twist = std::max(settings.twist - 1, -maxTwist);
        break;
    case Change::nextTexture:
        // max keeps the divisor from being 0 when there are no textures.
        settings.texture = (settings.texture + 1) % std::max(1, textureCount);
        break;
    case Change::aspect:
        settings.aspect = settings.aspect == Aspect::square ? Aspect::crt
                          : settings.aspect == Aspect::crt  ? Aspect::stretch
                                                            : Aspect::square;
        break;
    }
}

void dragSpeeds(Settings& settings, int fromForward, int fromTurning, int dx, int dy, int width, int height)
{
    // A drag across the full width or height changes the speed by 2 * maxSpeed, from one limit to
    // the other. It is added to the speed passed in, not the current one, so repeated calls during
    // a drag do not pile up.
    const auto dragged = [](int from, int by, int across) {
        const long long span = 2LL * maxSpeed * by;
        const int step = static_cast<int>(span / std::max(1, across));
        return std::clamp(from + step, -maxSpeed, maxSpeed);
    };
    settings.forward = dragged(fromForward, -dy, height);
    settings.turning = dragged(fromTurning, dx, width);
}
