/*
 * Formats a companion's messages and returns the exit status that goes with each, so a caller can
 * return the result directly.
 */
#include "companion_messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

int failAs(const char* program, const std::string& name, const std::string& reason)
{
    std::fprintf(stderr, "%s: %s: %s\n", program, name.c_str(), reason.c_str());
    return 1;
}

int usageErrorAs(const char* program, const std::string& why, const std::string& usage)
{
    std::fprintf(stderr, "%s: %s\n%s", program, why.c_str(), usage.c_str());
    return 2;
}

int informAs(const char* program, const std::string& text)
{
    // Cleared so that an older error is not blamed; the flush brings out failures that buffering
    // would hide.
    errno = 0;
    if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0)
        return 0;
    return failAs(program, "standard output", errno != 0 ? std::strerror(errno) : "write failed");
}
