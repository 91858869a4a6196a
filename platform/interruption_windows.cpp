#include "platform/interruption.h"

#include <windows.h>
#include <io.h>

#include <atomic>
#include <cerrno>

#include "platform/broken_pipe.h"
#include "platform/console_code_page.h"
#include "platform/pending_output.h"

namespace tavrine::platform {

namespace {

// Set before the handler is installed, read by it on the system's thread.
std::atomic<InterruptionHandler> g_handler{nullptr};
std::atomic<bool> g_quiet_on_broken_pipe{false};

// The console's events as the POSIX signals they stand for. The handler of
// the command line never returns: it ends the program itself.
BOOL WINAPI on_control_event(DWORD event) {
    const InterruptionHandler handler = g_handler.load();
    if (handler == nullptr) return FALSE;
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT: handler(Interruption::interrupt); return TRUE;
        case CTRL_CLOSE_EVENT: handler(Interruption::hang_up); return TRUE;
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: handler(Interruption::terminate); return TRUE;
        default: return FALSE;
    }
}

}  // namespace

void handle_interruptions(InterruptionHandler handler) {
    g_handler.store(handler);
    SetConsoleCtrlHandler(on_control_event, TRUE);
}

void clean_up_before_ending_signals(void (*)() noexcept) {}

void write_to_standard_error(std::string_view text) noexcept {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    while (!text.empty() && error != nullptr && error != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        if (!WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) || written == 0) return;
        text.remove_prefix(written);
    }
}

// TerminateProcess rather than ExitProcess: the threads converting may hold
// the C run-time's locks, which the exit's own clean-up would wait for.
void exit_now(int status) noexcept {
    restore_console_output_code_page();
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    ExitProcess(static_cast<UINT>(status));
}

int open_interruption_pipe() { return -1; }

void send_on_interruption_pipe(unsigned char) noexcept {}

void end_quietly_on_broken_pipe() { g_quiet_on_broken_pipe.store(true); }

bool broken_pipe_is_a_signal() { return false; }

// A pipe whose reader closed its end fails writes with ERROR_NO_DATA (or
// ERROR_BROKEN_PIPE, which the C run-time gives as EPIPE); its errno for
// the first is EINVAL, so the system's own word is asked as well.
void after_write_failure(std::FILE* stream, int error) noexcept {
    const DWORD why = GetLastError();
    if (!g_quiet_on_broken_pipe.load()) return;
    const int descriptor = _fileno(stream);
    if (descriptor < 0) return;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_PIPE) return;
    if (error != EPIPE && why != ERROR_NO_DATA && why != ERROR_BROKEN_PIPE) return;
    remove_pending_outputs();
    exit_now(1);
}

}  // namespace tavrine::platform
