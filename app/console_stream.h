// Standard output as the run uses it: every write goes out at once, and a
// failure only puts the stream into a failed state that skips later writes.
#pragma once

#include <string_view>

struct ConsoleStream {
    bool failed = true;
};

// The console on standard output, in text mode; already failed when
// standard output is not open.
ConsoleStream openConsole();

// Writes text exactly as given, with no line break of its own.
void writeText(ConsoleStream& console, std::string_view text);

// A newline, in the host's form; nothing is held back, so this is also the
// flush.
void endLine(ConsoleStream& console);
