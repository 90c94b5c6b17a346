// For the libraries preloaded into conicview by its tests: which picture a
// stream is writing, told by the name of its temporary file.
#pragma once

#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

// Whether the stream writes the temporary file of the named picture
// (".conic-depth.png.XXXXXX" for conic-depth.png).
inline bool writesPicture(std::FILE* stream, const char* picture)
{
    char link[32];
    char target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fileno(stream));
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = '\0';
    const char* slash = std::strrchr(target, '/');
    const char* name = slash != nullptr ? slash + 1 : target;
    const std::size_t length = std::strlen(picture);
    return name[0] == '.' && std::strncmp(name + 1, picture, length) == 0 && name[1 + length] == '.';
}
