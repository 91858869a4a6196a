#pragma once

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

#include "tests/support/stoppable_wait.h"

namespace tavrine::test {

// Holds a worker's thread where a test's hook calls it, until the test lets
// it go or the worker is asked to stop: the worker waits on the gate, the
// test learns that it arrived and on which thread. No sleeps: each side
// waits for the other.
class ThreadGate {
public:
    // On the worker's thread.
    void hold(const std::stop_token& stop) {
        std::unique_lock lock(mutex_);
        arrive(lock, stop);
    }
    // The same, but once held (and let go or stopped) it lets every later
    // arrival pass.
    void hold_once(const std::stop_token& stop) {
        std::unique_lock lock(mutex_);
        if (passed_) return;
        arrive(lock, stop);
        passed_ = true;
    }
    void wait_for_arrivals(int count = 1) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return arrivals_ >= count; });
    }
    void release() {
        const std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    // The thread that arrived last.
    std::thread::id thread() {
        const std::lock_guard lock(mutex_);
        return thread_;
    }

private:
    void arrive(std::unique_lock<std::mutex>& lock, const std::stop_token& stop) {
        thread_ = std::this_thread::get_id();
        ++arrivals_;
        changed_.notify_all();
        wait_unless_stopped(changed_, lock, stop, [&] { return released_; });
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    int arrivals_ = 0;
    bool released_ = false;
    bool passed_ = false;
    std::thread::id thread_;
};

}  // namespace tavrine::test
