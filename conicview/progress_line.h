// A line on standard error that says how far a long run has got, shown only
// to a person watching: when standard error is a terminal, and once the run
// has lasted more than a second. Redirected to a file, standard error gets
// nothing from it.
#pragma once

#include <chrono>
#include <string>

struct ProgressLine {
    bool terminal = false;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point lastShown;
    bool shown = false;  // a line stands on the terminal, to be erased
};

// Starts the clock, and looks whether standard error is a terminal.
ProgressLine startProgress();

// Puts text in the line, in place of what it said, when the line is shown
// at all; at most ten times a second, so that a terminal keeps up.
void showProgress(ProgressLine& progress, const std::string& text);

// Erases the line, if one stands, so that what follows starts a clean one.
void endProgress(ProgressLine& progress);
