#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace tavrine {

// Runs `work(unit, slot, worker)` for units 0 .. unit_count - 1 on up to
// `workers` threads and hands each finished slot to `consume(unit, slot)` on
// the calling thread, strictly in unit order. A unit's slot is slots[unit %
// slots.size()], so at most slots.size() units are in flight: memory stays
// bounded however far the workers could run ahead. When `consume` returns
// false no further unit is started or consumed.
//
// Answers how many units `consume` accepted, from the first on. A thread the
// system refuses to start (or the memory for it) means fewer workers; when
// none starts, nothing is done and the answer is 0. An exception thrown by `work` or `consume` stops
// the run and is thrown again here once every worker has been joined.
//
// A slot passes from its worker to the consumer and back under the one mutex,
// so the slot contents need no synchronisation of their own.
template <typename Slot, typename Work, typename Consume>
size_t run_ordered(size_t unit_count, size_t workers, std::vector<Slot>& slots, Work&& work, Consume&& consume) {
    const size_t window = slots.size();
    if (unit_count == 0 || window == 0 || workers == 0) return 0;
    // A worker beyond the units or the slots would never have one to take.
    workers = std::min({workers, unit_count, window});

    // Each side wakes the other only when it waits for what was just done:
    // the consumer for the unit it is to take next, a worker for a free
    // slot, and a freed slot wakes one worker, who takes it. Waking every
    // thread for every unit made each of them pay a trip through the
    // system for units a few microseconds long.
    std::mutex mutex;
    std::condition_variable slot_free;   // the consumer moved on
    std::condition_variable slot_ready;  // a worker finished the unit the consumer waits for
    std::vector<char> ready(window, 0);
    size_t next_unit = 0;  // the next unit a worker takes
    size_t consumed = 0;   // units the consumer is done with; also the one it waits for
    size_t idle_workers = 0;       // waiting on slot_free
    bool consumer_waiting = false;  // waiting on slot_ready
    bool stop = false;
    std::exception_ptr error;  // the first exception of a worker or the consumer

    auto worker_loop = [&](size_t worker) {
        std::unique_lock lock(mutex);
        for (;;) {
            const auto can_go_on = [&] { return stop || next_unit >= unit_count || next_unit < consumed + window; };
            if (!can_go_on()) {
                ++idle_workers;
                slot_free.wait(lock, can_go_on);
                --idle_workers;
            }
            if (stop || next_unit >= unit_count) return;
            const size_t unit = next_unit++;
            lock.unlock();
            std::exception_ptr failure;
            try {
                work(unit, slots[unit % window], worker);
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            if (failure) {
                if (!error) error = failure;
                stop = true;
                slot_free.notify_all();
                if (consumer_waiting) slot_ready.notify_one();
            } else {
                ready[unit % window] = 1;
                if (unit == consumed && consumer_waiting) slot_ready.notify_one();
            }
        }
    };

    size_t accepted = 0;
    {
        std::vector<std::jthread> threads;
        threads.reserve(workers);
        for (size_t w = 0; w < workers; ++w) {
            try {
                threads.emplace_back(worker_loop, w);
            } catch (const std::system_error&) {
                break;  // the system has no more threads for us: go on with those running
            } catch (const std::bad_alloc&) {
                break;  // nor the memory for another: the same
            }
        }
        if (threads.empty()) return 0;

        for (size_t unit = 0; unit < unit_count; ++unit) {
            {
                std::unique_lock lock(mutex);
                const auto can_take = [&] { return ready[unit % window] != 0 || error; };
                if (!can_take()) {
                    consumer_waiting = true;
                    slot_ready.wait(lock, can_take);
                    consumer_waiting = false;
                }
                if (error) break;
            }
            bool go_on = false;
            try {
                go_on = consume(unit, slots[unit % window]);
            } catch (...) {
                std::lock_guard lock(mutex);
                error = std::current_exception();
            }
            if (go_on) accepted = unit + 1;
            bool wake_worker = false;
            {
                std::lock_guard lock(mutex);
                ready[unit % window] = 0;
                consumed = unit + 1;
                if (!go_on) stop = true;
                wake_worker = idle_workers > 0;
            }
            if (!go_on) break;
            if (wake_worker) slot_free.notify_one();
        }
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        slot_free.notify_all();
    }  // the workers finish the units they hold and are joined here
    if (error) std::rethrow_exception(error);
    return accepted;
}

}  // namespace tavrine
