// The flight in a window: SDL's window, renderer and streaming texture,
// and the loop that reads the input, draws each frame with drawTunnel and
// presents it.
#pragma once

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <conicarr/conic_tables.h>
#include "flight.h"
#include "key_script.h"

struct NamedTexture {
    std::string name;
    std::vector<std::uint32_t> texels;  // 256 x 256, 0xAABBGGRR
};

struct FlightSetup {
    const conicarr::ConicTables* tables = nullptr;
    std::vector<NamedTexture> textures;  // at least one
    Settings start;
    int stepRate = 0;  // frames a second of the fixed-step mode; 0: by the clock
    std::vector<ScriptEntry> script;
    double keysSeconds = 5;  // how long the keys show over the first frames
    std::filesystem::path outputDir;
    int width = 640;  // of the window, in points
    int height = 400;
    bool fullscreen = false;
};

// Raised by a signal that asks the flight to end (SIGINT, SIGTERM): the
// loop ends at the next frame, as for a closed window.
extern volatile std::sig_atomic_t quitAsked;

// Flies until the window is closed, Q, or quitAsked; returns the status:
// 0, or 1 having said why on standard error (no display, no renderer, a
// frame that could not be saved).
int fly(const FlightSetup& setup, const char* programName);
