// What the run needs of its host, one implementation per host
// (host_posix.cpp, host_windows.cpp).
#pragma once

#include <cstddef>

// Standard output's descriptor, 1 on every host.
inline constexpr int standardOutputDescriptor = 1;

// Failed writes, not signals, for a console nobody reads and a file size
// limit, so that the run goes on and the save can be reported honestly.
void ignoreWriteSignals();

// True when standard output is open; it is then set to text mode, where a
// newline goes out in the host's form.
bool openStandardOutput();

// Holds each closed standard stream with the null device: otherwise the
// array file could take its number, and the console text would land in it.
void holdStandardStreams();

// Writes to standard output as write(2) does: bytes of data taken, or -1
// with errno set.
long writeStandardOutput(const char* data, std::size_t size);

// Runs work(context) with INT, TERM, HUP and QUIT held, for the save: the
// array file then ends with the old tables or the new ones, never a mix.
// One that came meanwhile takes effect as it would have once work returns:
// by default it ends the run there. On Windows, Ctrl+C, Ctrl+Break and a
// closed console wait likewise.
void withStopSignalsHeld(void (*work)(void* context), void* context);
