// A picture as PNG, through libpng's simplified API.
#pragma once

#include "table_pictures.h"
#include "whole_file.h"

// An encoder for writeWholeFile; it holds the picture by reference.
Encoder pngEncoder(const Picture& picture);
