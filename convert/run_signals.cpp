#include "convert/run_signals.h"

#include <atomic>
#include <string_view>

#include "platform/interruption.h"
#include "platform/pending_output.h"

namespace tavrine {

namespace {

using platform::Interruption;

// What the handler needs, set before it is installed: the other pieces of
// global mutable state besides the table of unfinished outputs.
std::atomic<bool> g_new_line_first{false};
std::atomic<bool> g_forwarding{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read by a signal handler");

// The POSIX numbers, on Windows too: the exit status is 128 + it on both.
int signal_number(Interruption interruption) {
    switch (interruption) {
        case Interruption::interrupt: return 2;   // SIGINT
        case Interruption::terminate: return 15;  // SIGTERM
        case Interruption::hang_up: return 1;     // SIGHUP
    }
    return 2;
}

std::string_view message_for(Interruption interruption) {
    switch (interruption) {
        case Interruption::interrupt: return "ERROR: run interrupted by SIGINT.\n";
        case Interruption::terminate: return "ERROR: run interrupted by SIGTERM.\n";
        case Interruption::hang_up: return "ERROR: run interrupted by SIGHUP.\n";
    }
    return {};
}

// Async-signal-safe only. The command line ends here, so the main flow
// never sees a half-finished step; the dialog hears of it through its pipe,
// with nothing left on disk to remove.
void on_interruption(Interruption interruption) noexcept {
    platform::remove_pending_outputs();
    if (g_forwarding.load()) {
        platform::send_on_interruption_pipe(static_cast<unsigned char>(signal_number(interruption)));
        return;
    }
    if (g_new_line_first.load()) platform::write_to_standard_error("\n");
    platform::write_to_standard_error(message_for(interruption));
    platform::exit_now(128 + signal_number(interruption));
}

void install_handlers() {
    platform::clean_up_before_ending_signals(platform::remove_pending_outputs);
    platform::handle_interruptions(on_interruption);
}

}  // namespace

void set_up_run_signals(bool after_progress_bar) {
    g_new_line_first.store(after_progress_bar);
    install_handlers();
}

int forward_run_signals() {
    const int pipe = platform::open_interruption_pipe();
    g_forwarding.store(pipe >= 0);
    install_handlers();
    return pipe;
}

}  // namespace tavrine
