// Writing a picture as a PNG file that is either whole or absent.
#pragma once

#include <string>

#include "table_pictures.h"

// Why a picture was not written: the errno, or 0 with libpng's message.
struct PngFailure {
    int error = 0;
    std::string message;
    bool inDirectory = false;  // the directory refused the new file
};

// Writes picture to path through a temporary file in the same directory,
// renamed into place once complete; on failure nothing is left at either
// name. True on success; otherwise failure says why.
bool writePngFile(const std::string& path, const Picture& picture, PngFailure& failure);
