#include "platform/interruption.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

namespace tavrine::platform {

namespace {

// Set before the handlers are installed, read by them: global on purpose,
// a signal handler has no other way to reach them.
std::atomic<InterruptionHandler> g_handler{nullptr};
std::atomic<void (*)() noexcept> g_cleanup{nullptr};
std::atomic<int> g_pipe{-1};  // the write end of the interruption pipe
static_assert(std::atomic<InterruptionHandler>::is_always_lock_free, "read by a signal handler");
static_assert(std::atomic<int>::is_always_lock_free, "read by a signal handler");

// What each ending signal did before the handler took it over, so that the
// handler can hand the signal on to it. Written before the handlers are
// installed, read only by them.
std::array<struct sigaction, NSIG> g_previous{};

constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};

// Every other signal whose default action ends the process, with or without
// a core file; SIGKILL cannot be caught, and SIGXFSZ is ignored.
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

void on_interruption(int signal_number) {
    const InterruptionHandler handler = g_handler.load();
    if (handler == nullptr) return;
    switch (signal_number) {
        case SIGINT: handler(Interruption::interrupt); return;
        case SIGTERM: handler(Interruption::terminate); return;
        default: handler(Interruption::hang_up); return;
    }
}

// The cleanup, then the signal does what it did before: it is raised again
// for the action it had (blocked while this runs, it arrives as this
// returns; a fault runs its instruction again and faults once more), so the
// program ends as the signal would have ended it, with its status.
void on_ending_signal(int signal_number) {
    if (const auto cleanup = g_cleanup.load()) cleanup();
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

}  // namespace

void handle_interruptions(InterruptionHandler handler) {
    g_handler.store(handler);
    // A second interruption while the first is handled would only repeat
    // the work.
    sigset_t interruptions;
    sigemptyset(&interruptions);
    for (int signal_number : kInterruptions) sigaddset(&interruptions, signal_number);
    for (int signal_number : kInterruptions) take_over(signal_number, on_interruption, interruptions);
}

void clean_up_before_ending_signals(void (*cleanup)() noexcept) {
    ::signal(SIGXFSZ, SIG_IGN);
    g_cleanup.store(cleanup);
    sigset_t none;
    sigemptyset(&none);
    for (int signal_number : kEndingSignals) take_over(signal_number, on_ending_signal, none);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
        take_over(signal_number, on_ending_signal, none);
    }
}

void write_to_standard_error(std::string_view text) noexcept {
    while (!text.empty()) {
        const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
        if (n <= 0) return;
        text.remove_prefix(static_cast<size_t>(n));
    }
}

void exit_now(int status) noexcept { ::_exit(status); }

int open_interruption_pipe() {
    int ends[2];
    // Non-blocking: a handler must never wait on a full pipe.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    g_pipe.store(ends[1]);
    return ends[0];
}

void send_on_interruption_pipe(unsigned char byte) noexcept {
    const int pipe = g_pipe.load();
    if (pipe < 0) return;
    const int saved_errno = errno;
    [[maybe_unused]] const ssize_t written = ::write(pipe, &byte, 1);
    errno = saved_errno;
}

void end_quietly_on_broken_pipe() { ::signal(SIGPIPE, SIG_DFL); }

bool broken_pipe_is_a_signal() { return true; }

}  // namespace tavrine::platform
