// The tunnel in motion, as a GIF that loops forever, through giflib.
#pragma once

#include <conicarr/conic_tables.h>
#include "table_pictures.h"
#include "whole_file.h"

// Whether this build has giflib: without it there is no animation.
extern const bool haveAnimation;

inline constexpr int defaultFrames = 32;

// frames frames of the tunnel, each scale x scale pixels a cell, shown
// frameDelay hundredths of a second each. The encoder holds the tables by
// reference.
inline constexpr int frameDelay = 4;
Encoder tunnelGifEncoder(const conicarr::ConicTables& tables, int scale, int frames);
