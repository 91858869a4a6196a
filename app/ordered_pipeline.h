#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace tavrine {

// Runs `work(unit, slot, worker)` for units 0 .. unit_count - 1 on `workers`
// threads and hands each finished slot to `consume(unit, slot)` on the
// calling thread, strictly in unit order. A unit's slot is slots[unit %
// slots.size()], so at most slots.size() units are in flight: memory stays
// bounded however far the workers could run ahead. When `consume` returns
// false no further unit is started or consumed. Neither callable may throw.
//
// A slot passes from its worker to the consumer and back under the one mutex,
// so the slot contents need no synchronisation of their own.
template <typename Slot, typename Work, typename Consume>
void run_ordered(size_t unit_count, size_t workers, std::vector<Slot>& slots, Work&& work, Consume&& consume) {
    const size_t window = slots.size();
    if (unit_count == 0 || window == 0 || workers == 0) return;

    std::mutex mutex;
    std::condition_variable slot_free;   // the consumer moved on
    std::condition_variable slot_ready;  // a worker finished a unit
    std::vector<char> ready(window, 0);
    size_t next_unit = 0;  // the next unit a worker takes
    size_t consumed = 0;   // units the consumer is done with
    bool stop = false;

    auto worker_loop = [&](size_t worker) {
        std::unique_lock lock(mutex);
        for (;;) {
            slot_free.wait(lock, [&] { return stop || next_unit >= unit_count || next_unit < consumed + window; });
            if (stop || next_unit >= unit_count) return;
            const size_t unit = next_unit++;
            lock.unlock();
            work(unit, slots[unit % window], worker);
            lock.lock();
            ready[unit % window] = 1;
            slot_ready.notify_all();
        }
    };

    {
        std::vector<std::jthread> threads;
        threads.reserve(workers);
        for (size_t w = 0; w < workers; ++w) threads.emplace_back(worker_loop, w);

        for (size_t unit = 0; unit < unit_count; ++unit) {
            {
                std::unique_lock lock(mutex);
                slot_ready.wait(lock, [&] { return ready[unit % window] != 0; });
            }
            const bool go_on = consume(unit, slots[unit % window]);
            {
                std::lock_guard lock(mutex);
                ready[unit % window] = 0;
                consumed = unit + 1;
                if (!go_on) stop = true;
            }
            slot_free.notify_all();
            if (!go_on) break;
        }
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        slot_free.notify_all();
    }  // the workers finish the units they hold and are joined here
}

}  // namespace tavrine
