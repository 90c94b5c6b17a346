// A picture as PNG, through libpng's simplified API.
#pragma once

#include "table_pictures.h"
#include "whole_file.h"

// An encoder for writeWholeFile; it keeps the picture.
Encoder pngEncoder(Picture picture);
