#include "console_stream.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

ConsoleStream openConsole()
{
    const bool open = fcntl(STDOUT_FILENO, F_GETFD) != -1;
    return ConsoleStream{STDOUT_FILENO, !open};
}

void writeText(ConsoleStream& console, std::string_view text)
{
    // Unbuffered: each call is one write(2), so a dot is on the console the
    // moment it is written.
    while (!console.failed && !text.empty()) {
        const ssize_t n = write(console.fd, text.data(), text.size());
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
