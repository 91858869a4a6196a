#include "platform/console.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdlib>

namespace tavrine::platform {

namespace {

HANDLE handle_of(StandardStream stream) {
    switch (stream) {
        case StandardStream::input: return GetStdHandle(STD_INPUT_HANDLE);
        case StandardStream::output: return GetStdHandle(STD_OUTPUT_HANDLE);
        case StandardStream::error: return GetStdHandle(STD_ERROR_HANDLE);
    }
    return INVALID_HANDLE_VALUE;
}

UINT g_output_code_page = 0;  // before use_utf8_console_output; 0: unchanged

void restore_output_code_page() { SetConsoleOutputCP(g_output_code_page); }

}  // namespace

// GetConsoleMode succeeds on console handles alone: a file, a pipe or the
// NUL device fails it (the C run-time's _isatty also says yes to NUL).
bool is_terminal(StandardStream stream) {
    DWORD mode = 0;
    return GetConsoleMode(handle_of(stream), &mode) != 0;
}

int terminal_columns(StandardStream stream) {
    CONSOLE_SCREEN_BUFFER_INFO information{};
    if (!GetConsoleScreenBufferInfo(handle_of(stream), &information)) return 0;
    return information.srWindow.Right - information.srWindow.Left + 1;
}

LineRewrite prepare_line_rewrite(StandardStream stream) {
    const HANDLE handle = handle_of(stream);
    DWORD mode = 0;
    if (!GetConsoleMode(handle, &mode)) return LineRewrite::none;
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return LineRewrite::escape_sequences;
    if (SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return LineRewrite::escape_sequences;
    return LineRewrite::carriage_return;
}

void use_utf8_console_output() {
    const UINT previous = GetConsoleOutputCP();
    if (previous == 0 || previous == CP_UTF8) return;  // no console, or UTF-8 already
    if (!SetConsoleOutputCP(CP_UTF8)) return;
    // The console outlives the program: its next program expects its page.
    g_output_code_page = previous;
    std::atexit(restore_output_code_page);
}

void use_binary_standard_streams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace tavrine::platform
