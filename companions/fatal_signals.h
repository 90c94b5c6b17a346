// The signals that would end a companion while it writes a file under a
// temporary name: each companion removes its temporaries on them, then ends
// as the signal itself would.
#pragma once

#include <csignal>

extern "C" {
using FatalSignalHandler = void (*)(int);
}

// Every signal that ends a process by default and that a person or the
// system sends: SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2,
// SIGXCPU, SIGVTALRM and SIGPROF. (SIGPIPE and SIGXFSZ are for the caller to
// ignore, so that a write fails and is reported.)
sigset_t fatalSignalSet();

// Installs handler for each of those signals, to run with all of them
// blocked. A signal the caller's parent set to be ignored stays ignored.
void onFatalSignals(FatalSignalHandler handler);

// Ends the process, from a handler, as sig would have by default: its
// status says so, and SIGQUIT still dumps core. Async-signal-safe.
void dieOfSignal(int sig);

// Holds those signals back for the life of the object, so that a handler
// never sees the record of a temporary file half made.
struct FatalSignalsHeld {
    sigset_t before;
    FatalSignalsHeld();
    ~FatalSignalsHeld();
    FatalSignalsHeld(const FatalSignalsHeld&) = delete;
    FatalSignalsHeld& operator=(const FatalSignalsHeld&) = delete;
};
