#pragma once

#include <pybind11/pybind11.h>

#include <chrono>
#include <optional>
#include <stop_token>

// Lets a long call of the module answer Ctrl-C while the interpreter is
// released: every interval it takes the interpreter's lock and runs the
// signal handlers (PyErr_CheckSignals, which does anything only on the main
// thread, where Python handles signals). A handler that raises, as SIGINT's
// raises KeyboardInterrupt, requests the stop of the call's token; the call
// ends within a few thousand points, and raise_if_interrupted then raises
// what the handler raised. One watch per call, used by one thread at a time.
class SignalWatch {
public:
    static constexpr std::chrono::milliseconds kInterval{100};

    std::stop_token token() const { return stop_.get_token(); }

    // Called without the interpreter's lock, as often as convenient: a look
    // costs a clock reading until an interval has passed since the last.
    void poll();

    // With the interpreter's lock held: raises (as pybind11::error_already_set)
    // what a signal handler raised during the call; nothing when none did.
    void raise_if_interrupted();

private:
    std::stop_source stop_;
    std::chrono::steady_clock::time_point next_look_ = std::chrono::steady_clock::now() + kInterval;
    std::optional<pybind11::error_already_set> raised_;
};
