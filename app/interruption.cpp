#include "app/interruption.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string_view>

#include "app/unfinished_outputs.h"

namespace tavrine {

namespace {

// What the handler needs, set before it is installed: the other pieces of
// global mutable state besides the table of unfinished outputs.
std::atomic<bool> g_new_line_first{false};
std::atomic<int> g_forward_to{-1};  // the write end of the dialog's pipe
static_assert(std::atomic<bool>::is_always_lock_free, "read by a signal handler");
static_assert(std::atomic<int>::is_always_lock_free, "read by a signal handler");

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::string_view message_for(int signal_number) {
    switch (signal_number) {
        case SIGINT: return "ERROR: run interrupted by SIGINT.\n";
        case SIGTERM: return "ERROR: run interrupted by SIGTERM.\n";
        default: return "ERROR: run interrupted by SIGHUP.\n";
    }
}

void write_all(std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
        if (n <= 0) return;
        text.remove_prefix(static_cast<size_t>(n));
    }
}

// Async-signal-safe only: unlink, write and _exit. The command line ends
// here, so the main flow never sees a half-finished step; the dialog hears of
// it through its pipe, with nothing left on disk to remove.
void on_interruption(int signal_number) {
    remove_unfinished_outputs();
    const int forward_to = g_forward_to.load();
    if (forward_to >= 0) {
        const int saved_errno = errno;
        const auto byte = static_cast<unsigned char>(signal_number);
        [[maybe_unused]] const ssize_t written = ::write(forward_to, &byte, 1);
        errno = saved_errno;
        return;
    }
    if (g_new_line_first.load()) write_all("\n");
    write_all(message_for(signal_number));
    ::_exit(128 + signal_number);
}

void install_handler() {
    struct sigaction action {};
    action.sa_handler = on_interruption;
    // A second signal while the first is handled would only repeat the work.
    sigemptyset(&action.sa_mask);
    for (int signal_number : kSignals) sigaddset(&action.sa_mask, signal_number);
    for (int signal_number : kSignals) {
        struct sigaction previous {};
        if (::sigaction(signal_number, nullptr, &previous) != 0) continue;
        if (previous.sa_handler == SIG_IGN) continue;
        ::sigaction(signal_number, &action, nullptr);
    }
}

}  // namespace

void set_up_run_signals(bool after_progress_bar) {
    ::signal(SIGXFSZ, SIG_IGN);
    g_new_line_first.store(after_progress_bar);
    install_handler();
}

int forward_run_signals() {
    ::signal(SIGXFSZ, SIG_IGN);
    int ends[2];
    // Non-blocking: a handler must never wait on a full pipe.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) g_forward_to.store(ends[1]);
    install_handler();
    return g_forward_to.load() >= 0 ? ends[0] : -1;
}

}  // namespace tavrine
