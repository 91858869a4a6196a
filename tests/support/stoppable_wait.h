#pragma once

#include <chrono>
#include <stop_token>

namespace tavrine::test {

// Waits until `done` holds or `stop` is asked for, as a condition variable's
// wait on a stop token would. It looks at the token between short waits
// rather than registering a stop callback: the MinGW C++ library of Debian 12
// can miss the wake-up that ends a callback's removal while the callback
// runs, and a seam waiting on a token hung its test now and then under Wine.
// The length of the short waits decides no outcome.
template <typename Condition, typename Lock, typename Done>
bool wait_unless_stopped(Condition& changed, Lock& lock, const std::stop_token& stop, Done done) {
    while (!done()) {
        if (stop.stop_requested()) return false;
        changed.wait_for(lock, std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace tavrine::test
