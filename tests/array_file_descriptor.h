// For the preloaded libraries: whether a descriptor of the process is open
// on a file named "conicarr.arr", as /proc/self/fd shows it.
#pragma once

#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

inline bool isArrayFile(int fd)
{
    char link[32];
    char target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = '\0';
    const char* slash = std::strrchr(target, '/');
    return slash != nullptr && std::strcmp(slash, "/conicarr.arr") == 0;
}
