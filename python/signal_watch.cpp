/*
 * Looks for signals at most once per interval and keeps the exception a handler raises until the
 * finished call can throw it.
 */
#include "signal_watch.h"

namespace py = pybind11;

void SignalWatch::poll() {
    if (raised_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now < next_look_) return;
    next_look_ = now + kInterval;
    py::gil_scoped_acquire locked;
    if (PyErr_CheckSignals() != 0) {
        raised_.emplace();  // takes the raised exception out of the interpreter
        stop_.request_stop();
    }
}

void SignalWatch::raise_if_interrupted() {
    if (raised_) throw *raised_;
}
