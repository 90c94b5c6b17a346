#include "fatal_signals.h"

namespace {

constexpr int fatalSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGALRM,
                                SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};

}  // namespace

sigset_t fatalSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : fatalSignals)
        sigaddset(&set, sig);
    return set;
}

void onFatalSignals(FatalSignalHandler handler)
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = fatalSignalSet();
    for (const int sig : fatalSignals) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        if (old.sa_handler != SIG_IGN)
            sigaction(sig, &action, nullptr);
    }
}

void dieOfSignal(int sig)
{
    // Only signal and raise. The signal is blocked while its handler runs,
    // and delivered, now with its default action, when the handler returns.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

FatalSignalsHeld::FatalSignalsHeld()
{
    const sigset_t set = fatalSignalSet();
    sigprocmask(SIG_BLOCK, &set, &before);
}

FatalSignalsHeld::~FatalSignalsHeld()
{
    sigprocmask(SIG_SETMASK, &before, nullptr);
}
