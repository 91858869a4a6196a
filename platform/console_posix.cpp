/*
 * Answers questions about a terminal through the stream's descriptor; the two setup calls do
 * nothing.
 */
#include "platform/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace tavrine::platform {

bool is_terminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

int terminal_columns(std::FILE* stream) {
    winsize size{};
    // Fails on a file or pipe; a terminal that knows no size succeeds with ws_col 0, so both give
    // 0.
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

void use_utf8_console_output() {}

void use_binary_standard_streams() {}

}  // namespace tavrine::platform
