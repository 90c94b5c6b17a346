// The renderer check: every renderer path this processor supports against
// the scalar path, frame for frame, in every pixel form, on tables and
// textures of every byte value, for views and shapes that wrap every way,
// square scales from 1 to past the spread patterns, column and row factors
// apart, and stretched sizes. The gtest and the standalone renderer
// check (which cross builds run under their emulators) both call it. Not
// part of the shipped library.
#pragma once

#include <cstddef>

#include "internal/renderer_choice.h"

namespace conicarr::detail {

// What one path drew in one form: how many of its frames differ from the
// scalar path's, anywhere in the buffer, and the first that does.
struct PathOutcome {
    const TunnelPath* path;
    const char* form;  // "32-bit", "8-bit", "shaded 8-bit" or "fogged 32-bit"
    int frames;
    int differing;
    // The first frame that differs and its first pixel that does; x and y
    // are -1 when none does.
    int turn, move, rowsPerDepth, repeats, twist;
    FrameSize size;
    std::ptrdiff_t padding;  // pixels past the row in the pitch
    int x, y;
};

// The scales the check draws: 1 to 9, and the largest the spread patterns
// cover and the first past them.
inline constexpr int checkedScales = spreadPatternScales + 1;

// Draws every frame of the check with every supported path but the scalar
// one, in every form, and calls outcome with each path and form; returns
// how many of those differ from the scalar path.
int checkEverySupportedPath(void (*outcome)(const PathOutcome&, void*), void* context);

}  // namespace conicarr::detail
