#include "platform/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace tavrine::platform {

namespace {

int descriptor(StandardStream stream) {
    switch (stream) {
        case StandardStream::input: return STDIN_FILENO;
        case StandardStream::output: return STDOUT_FILENO;
        case StandardStream::error: return STDERR_FILENO;
    }
    return STDERR_FILENO;
}

}  // namespace

bool is_terminal(StandardStream stream) { return ::isatty(descriptor(stream)) == 1; }

int terminal_columns(StandardStream stream) {
    winsize size{};
    if (::ioctl(descriptor(stream), TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

LineRewrite prepare_line_rewrite(StandardStream stream) {
    return is_terminal(stream) ? LineRewrite::escape_sequences : LineRewrite::none;
}

void use_utf8_console_output() {}

void use_binary_standard_streams() {}

}  // namespace tavrine::platform
