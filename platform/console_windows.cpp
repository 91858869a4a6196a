#include "platform/console.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cstdlib>

#include "platform/console_code_page.h"

namespace tavrine::platform {

namespace {

HANDLE handle_of(std::FILE* stream) {
    const int descriptor = _fileno(stream);
    if (descriptor < 0) return INVALID_HANDLE_VALUE;
    return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

// The console's output code page before use_utf8_console_output; 0 while
// unchanged. Read by the interruption's handler too, which restores it
// before the program ends without its exit handlers.
std::atomic<UINT> g_output_code_page{0};

void restore_at_exit() { restore_console_output_code_page(); }

}  // namespace

void restore_console_output_code_page() noexcept {
    const UINT previous = g_output_code_page.exchange(0);
    if (previous != 0) SetConsoleOutputCP(previous);
}

// GetConsoleMode succeeds on console handles alone: a file, a pipe or the
// NUL device fails it.
bool is_terminal(std::FILE* stream) {
    DWORD mode = 0;
    return GetConsoleMode(handle_of(stream), &mode) != 0;
}

int terminal_columns(std::FILE* stream) {
    CONSOLE_SCREEN_BUFFER_INFO information{};
    if (!GetConsoleScreenBufferInfo(handle_of(stream), &information)) return 0;
    return information.srWindow.Right - information.srWindow.Left + 1;
}

void use_utf8_console_output() {
    const UINT previous = GetConsoleOutputCP();
    if (previous == 0 || previous == CP_UTF8) return;  // no console, or UTF-8 already
    if (!SetConsoleOutputCP(CP_UTF8)) return;
    // The console outlives the program: its next program expects its page.
    g_output_code_page.store(previous);
    std::atexit(restore_at_exit);
}

void use_binary_standard_streams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace tavrine::platform
