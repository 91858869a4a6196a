#pragma once

#include <cstdio>
#include <string_view>

namespace tavrine::platform {

// What a user or the system asks of a running program to make it stop.
enum class Interruption {
    interrupt,  // POSIX SIGINT; Windows Ctrl-C and Ctrl-Break in the console
    terminate,  // POSIX SIGTERM; Windows logoff and shutdown
    hang_up,    // POSIX SIGHUP; Windows the console closing
};

using InterruptionHandler = void (*)(Interruption) noexcept;

// Calls `handler` on each interruption from now on. POSIX: in a signal
// handler, with the other interruptions blocked while it runs; a signal the
// program was started with ignored (nohup) stays ignored. Windows: on a
// thread the system starts (SetConsoleCtrlHandler); a Ctrl-C the program
// was started to ignore stays ignored, and when `handler` returns, the
// system's own handling goes on (for a closing console: the program ends).
// Either way `handler` may only call remove_pending_outputs() and the
// functions below.
void handle_interruptions(InterruptionHandler handler);

// POSIX: every other signal whose default action ends the program (SIGPIPE,
// SIGQUIT, SIGXCPU, SIGUSR1, SIGALRM, a fault, the real-time signals ...)
// calls `cleanup` first and then does what it did before (a sanitizer's
// report, or its default: the program ends as it would have, with its
// status). SIGXFSZ is ignored instead: a write beyond the file size limit
// then fails with EFBIG like a full disk. SIGKILL cannot be caught.
// Windows: nothing; it has no such signals.
void clean_up_before_ending_signals(void (*cleanup)() noexcept);

// What a handler may call: writes all of `text` to standard error, past the
// C streams and their locks.
void write_to_standard_error(std::string_view text) noexcept;
// Ends the program at once with `status`, without exit handlers or the
// flushing of C streams (POSIX _exit; Windows ends the process after giving
// the console its code page back).
[[noreturn]] void exit_now(int status) noexcept;

// A pipe through which a handler tells an event loop of an interruption:
// the read end, non-blocking writes on the write end. -1 when there is none
// (on Windows: a windowed program's only interruption is its own).
int open_interruption_pipe();
// One byte into that pipe; never waits, keeps errno.
void send_on_interruption_pipe(unsigned char byte) noexcept;

// A write to a pipe whose reader has gone ends the program at once and
// quietly, as filters end: POSIX SIGPIPE back at its default, whatever the
// parent set; Windows has no such signal, and a write there fails instead,
// so the writes of file_stream.h end the program on such a failure.
void end_quietly_on_broken_pipe();
// True where that end is the signal SIGPIPE (POSIX), false on Windows, where
// it is status 1.
bool broken_pipe_is_a_signal();

}  // namespace tavrine::platform
