#include "console_stream.h"

#include <cerrno>

#include "host.h"

ConsoleStream openConsole()
{
    return ConsoleStream{!openStandardOutput()};
}

void writeText(ConsoleStream& console, std::string_view text)
{
    // Unbuffered: each call is one write, so a dot is on the console the
    // moment it is written.
    while (!console.failed && !text.empty()) {
        const long n = writeStandardOutput(text.data(), text.size());
        if (n > 0)
            text.remove_prefix(static_cast<std::size_t>(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            console.failed = true;
    }
}

void endLine(ConsoleStream& console)
{
    writeText(console, "\n");
}
