/*
 * Keeps one terminal line up to date by erasing and rewriting it in place. The caller holds the
 * state: startProgress fills it, showProgress may be called as often as wished, and endProgress
 * clears the line before other output.
 */
#include "progress_line.h"

#include <unistd.h>

#include <cstdio>

namespace {

constexpr auto quiet = std::chrono::seconds(1);            // work shorter than this shows nothing
constexpr auto interval = std::chrono::milliseconds(100);  // between two updates
constexpr const char* eraseLine = "\r\033[K";

}  // namespace

ProgressLine startProgress()
{
    ProgressLine progress;
    progress.terminal = isatty(STDERR_FILENO) != 0;
    progress.start = std::chrono::steady_clock::now();
    return progress;
}

void showProgress(ProgressLine& progress, const std::string& text)
{
    if (!progress.terminal)
        return;
    const auto now = std::chrono::steady_clock::now();
    // The first text waits only for quiet, as lastShown is not yet set. Calls at 0.9, 1.05, 1.10
    // and 1.16 s draw at 1.05 and 1.16.
    if (now - progress.start <= quiet || (progress.shown && now - progress.lastShown < interval))
        return;
    std::fprintf(stderr, "%sconicview: %s", eraseLine, text.c_str());
    std::fflush(stderr);
    progress.shown = true;
    progress.lastShown = now;
}

void endProgress(ProgressLine& progress)
{
    if (!progress.shown)
        return;
    std::fputs(eraseLine, stderr);
    std::fflush(stderr);
    // A second call then does nothing, and a later showProgress can draw again.
    progress.shown = false;
}
