#include "convert/interruption.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <string_view>

#include "convert/unfinished_outputs.h"

namespace tavrine {

namespace {

// What the handlers need, set before they are installed: the other pieces of
// global mutable state besides the table of unfinished outputs.
std::atomic<bool> g_new_line_first{false};
std::atomic<int> g_forward_to{-1};  // the write end of the dialog's pipe
static_assert(std::atomic<bool>::is_always_lock_free, "read by a signal handler");
static_assert(std::atomic<int>::is_always_lock_free, "read by a signal handler");

// What each ending signal did before the handler took it over, so that the
// handler can hand the signal on to it (a sanitizer's report, or the default
// action). Written before the handlers are installed, read only by them.
std::array<struct sigaction, NSIG> g_previous{};

constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};

// Every other signal whose default action ends the process, with or without
// a core file; SIGKILL cannot be caught, and SIGXFSZ is ignored (a write past
// the size limit then fails like a full disk).
constexpr int kEndingSignals[] = {
    SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,  SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2,
    SIGPIPE, SIGALRM, SIGXCPU,   SIGVTALRM, SIGPROF, SIGIO, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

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

// The unfinished outputs go, then the signal does what it did before: it is
// raised again for the action it had (blocked while this runs, it arrives as
// this returns; a fault runs its instruction again and faults once more), so
// the program ends as the signal would have ended it, with its status.
void on_ending_signal(int signal_number) {
    remove_unfinished_outputs();
    ::sigaction(signal_number, &g_previous[static_cast<size_t>(signal_number)], nullptr);
    ::raise(signal_number);
}

// Takes the signal over unless the program was started with it ignored
// (nohup, a parent that ignores SIGPIPE): it stays ignored.
void take_over(int signal_number, void (*handler)(int), const sigset_t& mask) {
    struct sigaction previous {};
    if (::sigaction(signal_number, nullptr, &previous) != 0) return;
    if (previous.sa_handler == SIG_IGN) return;
    g_previous[static_cast<size_t>(signal_number)] = previous;
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = mask;
    ::sigaction(signal_number, &action, nullptr);
}

void install_handlers() {
    // A second interruption while the first is handled would only repeat
    // the work.
    sigset_t interruptions;
    sigemptyset(&interruptions);
    for (int signal_number : kInterruptions) sigaddset(&interruptions, signal_number);
    for (int signal_number : kInterruptions) take_over(signal_number, on_interruption, interruptions);

    sigset_t none;
    sigemptyset(&none);
    for (int signal_number : kEndingSignals) take_over(signal_number, on_ending_signal, none);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
        take_over(signal_number, on_ending_signal, none);
    }
}

}  // namespace

void set_up_run_signals(bool after_progress_bar) {
    ::signal(SIGXFSZ, SIG_IGN);
    g_new_line_first.store(after_progress_bar);
    install_handlers();
}

int forward_run_signals() {
    ::signal(SIGXFSZ, SIG_IGN);
    int ends[2];
    // Non-blocking: a handler must never wait on a full pipe.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) g_forward_to.store(ends[1]);
    install_handlers();
    return g_forward_to.load() >= 0 ? ends[0] : -1;
}

}  // namespace tavrine
