// Where the flight is and what the user has set, as the page keeps them:
// the speeds in texels a second, the position counted in 1/rate of a texel
// where rate is the display's frames a second, so that each frame adds the
// speed, a whole number, and the texels stepped frame by frame are as even
// as whole texels allow, whatever the clock's jitter. No SDL here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <conicarr/tunnel_renderer.h>

inline constexpr int maxSpeed = 80;  // texels a second, either way
inline constexpr int speedKeyStep = 4;
inline constexpr int maxRepeats = 16;
inline constexpr int maxTwist = 128;
inline constexpr std::array<int, 4> rowsPerDepthChoices{1, 2, 4, 8};

// How the frame sits in the window: the largest whole factors in square
// pixels or in the 5:6 pixels of a 4:3 screen, centred; or stretched.
enum class Aspect { square, crt, stretch };

struct Settings {
    int forward = 48;  // rows a second; positive flies into the tunnel
    int turning = 16;  // columns a second
    int rowsPerDepth = 2;
    bool fog = true;
    bool paused = false;
    int repeats = 1;
    int twist = 0;
    int texture = 0;  // index into the program's list of textures
    Aspect aspect = Aspect::square;
};

struct Motion {
    int rate = 60;  // the display's frames a second, as learnt
    std::array<double, 60> intervals{};
    int intervalCount = 0;
    std::int64_t turn = 0;  // in 1/rate of a texel, 0 to 256 * rate - 1
    std::int64_t move = 0;
    std::optional<double> lastTime;  // milliseconds; none after a stop
};

bool moving(const Settings& settings);

// One frame at time (milliseconds, any origin): a frame late by whole frames
// steps as many, one after a gap; the rate is learnt from the intervals.
void advanceTo(Motion& motion, const Settings& settings, double time);

// Exactly frames steps, the clock not consulted: the fixed-step mode.
void stepFrames(Motion& motion, const Settings& settings, int frames);

// Where the frame looks now.
conicarr::TunnelView viewOf(const Motion& motion, const Settings& settings);

// What the user can change, key or drag alike.
enum class Change {
    pause,
    faster,
    slower,
    turnRight,
    turnLeft,
    backToStart,
    fog,
    rowsPerDepth,
    moreRepeats,
    fewerRepeats,
    twistMore,
    twistLess,
    nextTexture,
    aspect,
};

// Applies a change; start holds the settings the flight began with, which
// back-to-start restores (the speeds, and the position at 0).
void applyChange(Change change, Settings& settings, Motion& motion, const Settings& start, int textureCount);

// The speeds for a drag of (dx, dy) window points from where the button
// went down, when they were from: the window's full width or height is the
// whole range of a speed; up is faster forward, right turns right.
void dragSpeeds(Settings& settings, int fromForward, int fromTurning, int dx, int dy, int width, int height);
