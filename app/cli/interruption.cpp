#include "app/cli/interruption.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <string_view>

#include "app/unfinished_outputs.h"

namespace tavrine {

namespace {

// What the handler needs, set before it is installed: the one other piece
// of global mutable state besides the table of unfinished outputs.
std::atomic<bool> g_new_line_first{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read by a signal handler");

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

// Async-signal-safe only: unlink, write and _exit. The process ends here,
// so the main flow never sees a half-finished step.
void on_interruption(int signal_number) {
    remove_unfinished_outputs();
    if (g_new_line_first.load()) write_all("\n");
    write_all(message_for(signal_number));
    ::_exit(128 + signal_number);
}

}  // namespace

void set_up_run_signals(bool after_progress_bar) {
    ::signal(SIGXFSZ, SIG_IGN);
    g_new_line_first.store(after_progress_bar);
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

}  // namespace tavrine
