// The tunnel in motion, as a GIF that loops forever, through giflib.
#pragma once

#include <conicarr/conic_tables.h>
#include "progress_line.h"
#include "table_pictures.h"
#include "tunnel_frames.h"
#include "whole_file.h"

// Whether this build has giflib: without it there is no animation.
extern const bool haveAnimation;

inline constexpr int defaultFrames = 32;

// frames frames of the tunnel as look draws it at scale, shown frameDelay
// hundredths of a second each, each frame counted on the progress line.
// The encoder holds the tables, the look and the line by reference.
inline constexpr int frameDelay = 4;
Encoder tunnelGifEncoder(const conicarr::ConicTables& tables, const TunnelLook& look, int scale, int frames,
                         ProgressLine& progress);
