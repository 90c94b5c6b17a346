// The Microsoft C runtime: standard output in text mode, so the runtime
// turns each newline into CR LF.
#include "host.h"

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <io.h>
// NOMINMAX and WIN32_LEAN_AND_MEAN come from the build (conicarr_options).
#include <windows.h>

namespace {

bool isOpen(int fd)
{
    return _get_osfhandle(fd) >= 0;
}

// Set once the held work is over. The console's handler, which takes no
// context, waits on it.
HANDLE saveOver = nullptr;

// Runs on a thread of its own for Ctrl+C, Ctrl+Break or a closed console:
// waits until the held work is over, then passes the event on to the
// default handler, which ends the process.
BOOL WINAPI waitForTheSave(DWORD)
{
    WaitForSingleObject(saveOver, INFINITE);
    return FALSE;
}

}  // namespace

// Windows has neither SIGPIPE nor SIGXFSZ: a broken pipe or a full disk is
// already a failed write.
void ignoreWriteSignals() {}

bool openStandardOutput()
{
    if (!isOpen(standardOutputDescriptor))
        return false;
    _setmode(standardOutputDescriptor, _O_TEXT);
    return true;
}

void holdStandardStreams()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (isOpen(fd))
            continue;
        const int held = _open("NUL", _O_RDWR);
        if (held >= 0 && held != fd) {
            _dup2(held, fd);
            _close(held);
        }
    }
}

long writeStandardOutput(const char* data, std::size_t size)
{
    // The count is of the bytes taken from data, not of the CRs text mode
    // adds; it is held to size all the same, so a runtime that counted
    // those could not run the console past its text.
    const int n = _write(standardOutputDescriptor, data, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
    return std::min<long>(n, static_cast<long>(size));
}

void withStopSignalsHeld(void (*work)(void* context), void* context)
{
    saveOver = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const bool held = saveOver != nullptr && SetConsoleCtrlHandler(waitForTheSave, TRUE);
    work(context);
    // The handler stays: an event from now on passes straight through it.
    if (held)
        SetEvent(saveOver);
}
