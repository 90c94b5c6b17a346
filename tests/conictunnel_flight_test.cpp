// conictunnel's flight by the clock, which its frame tests (a fixed step)
// do not reach: frames at a display's jittery times step evenly, a late
// frame steps as many as it missed, a gap one, and the display's rate is
// learnt.

#include <gtest/gtest.h>

#include <cmath>

#include "flight.h"

namespace {

// The fine position's step between two frames, in 1/rate of a texel.
std::int64_t fell(const Motion& before, const Motion& after)
{
    const std::int64_t period = 256 * static_cast<std::int64_t>(after.rate);
    return ((before.move - after.move) % period + period) % period;
}

}  // namespace

TEST(ConictunnelFlight, JitteryFramesStepEvenly)
{
    Settings settings;
    Motion motion;
    advanceTo(motion, settings, 1000);
    for (int frame = 1; frame <= 300; ++frame) {
        // 60 Hz, each timestamp up to 3 ms early or late.
        static const double jitter[] = {-3, 2, 0, 3, -2, 1, -1};
        const Motion before = motion;
        advanceTo(motion, settings, 1000 + frame * 1000.0 / 60 + jitter[frame % 7]);
        ASSERT_EQ(motion.rate, 60) << "frame " << frame;
        EXPECT_EQ(fell(before, motion), settings.forward) << "frame " << frame;
        EXPECT_EQ(motion.turn - before.turn, settings.turning) << "frame " << frame;
    }
}

TEST(ConictunnelFlight, LateFramesAndGaps)
{
    struct Case {
        double interval;  // ms since the frame before
        int steps;
    };
    const Case cases[] = {{1000.0 / 60, 1}, {2 * 1000.0 / 60, 2}, {3 * 1000.0 / 60 + 2, 3}, {2, 1}, {150, 1}, {0, 1}};
    for (const Case c : cases) {
        Settings settings;
        Motion motion;
        advanceTo(motion, settings, 500);
        const Motion before = motion;
        advanceTo(motion, settings, 500 + c.interval);
        EXPECT_EQ(fell(before, motion), c.steps * settings.forward) << c.interval << " ms";
    }
}

// A 75 Hz display is learnt from its intervals, half a second's worth at
// least; the position stays where it was, in the new rate's units.
TEST(ConictunnelFlight, LearnsTheDisplaysRate)
{
    Settings settings;
    Motion motion;
    double time = 0;
    advanceTo(motion, settings, time);
    for (int frame = 0; frame < 40 && motion.rate == 60; ++frame) {
        time += 1000.0 / 75;
        const double texelsBefore = static_cast<double>(motion.move) / motion.rate;
        advanceTo(motion, settings, time);
        if (motion.rate != 60) {
            EXPECT_EQ(motion.rate, 75);
            EXPECT_EQ(frame, 29) << "learnt after 30 intervals, not " << frame + 1;
            // The frame's step is already in the new rate's units.
            const double texelsAfter = static_cast<double>(motion.move) / motion.rate;
            EXPECT_NEAR(texelsAfter, texelsBefore - settings.forward / 75.0, 0.02);
        }
    }
    EXPECT_EQ(motion.rate, 75);
    const Motion before = motion;
    advanceTo(motion, settings, time + 1000.0 / 75);
    EXPECT_EQ(fell(before, motion), settings.forward);
}

TEST(ConictunnelFlight, ChangesKeepToTheirRanges)
{
    const Settings start{20, -8};
    Settings settings = start;
    Motion motion;
    motion.move = 1234;
    motion.turn = 99;
    for (int i = 0; i < 30; ++i) {
        applyChange(Change::faster, settings, motion, start, 5);
        applyChange(Change::turnLeft, settings, motion, start, 5);
        applyChange(Change::moreRepeats, settings, motion, start, 5);
        applyChange(Change::twistLess, settings, motion, start, 5);
    }
    EXPECT_EQ(settings.forward, 80);
    EXPECT_EQ(settings.turning, -80);
    EXPECT_EQ(settings.repeats, 16);
    EXPECT_EQ(settings.twist, -30);
    applyChange(Change::backToStart, settings, motion, start, 5);
    EXPECT_EQ(settings.forward, 20);
    EXPECT_EQ(settings.turning, -8);
    EXPECT_EQ(motion.move, 0);
    EXPECT_EQ(motion.turn, 0);
    EXPECT_EQ(settings.repeats, 16) << "back to the start is the speeds and the place only";

    std::vector<int> rows;
    for (int i = 0; i < 5; ++i) {
        rows.push_back(settings.rowsPerDepth);
        applyChange(Change::rowsPerDepth, settings, motion, start, 5);
    }
    EXPECT_EQ(rows, (std::vector<int>{2, 4, 8, 1, 2}));
    for (int i = 0; i < 5; ++i)
        applyChange(Change::nextTexture, settings, motion, start, 5);
    EXPECT_EQ(settings.texture, 0);
    for (int i = 0; i < 2; ++i)
        applyChange(Change::aspect, settings, motion, start, 5);
    EXPECT_EQ(settings.aspect, Aspect::stretch);

    // A drag across the whole window is the whole range, clamped.
    dragSpeeds(settings, 0, 0, 320, -200, 640, 400);
    EXPECT_EQ(settings.turning, 80);
    EXPECT_EQ(settings.forward, 80);
    dragSpeeds(settings, 70, 0, -6000, 6000, 640, 400);
    EXPECT_EQ(settings.turning, -80);
    EXPECT_EQ(settings.forward, -80);
}
