// Lines of text over a 32-bit frame, in a tiny built-in 5 x 7 font: capitals,
// digits and a little punctuation; any other character is a blank.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Draws the lines in the frame's top left corner, on a darkened box, each
// font pixel a scale x scale block; clipped to the frame.
void drawOverlay(std::uint32_t* pixels, std::ptrdiff_t pitchBytes, int width, int height,
                 const std::vector<std::string>& lines, int scale);
