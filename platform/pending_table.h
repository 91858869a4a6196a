#pragma once

// Inside platform/: the fixed table of the temporary files being written
// right now, which an interruption's handler reads to remove them. Entry is
// what the system's removal needs (POSIX: a folder's descriptor and a name
// in it; Windows: a whole path). The table is the program's one piece of
// global mutable state besides the handlers' flags; it exists only for them.
//
// A slot is held by one output at a time. When all are taken (more files
// written at once than the table holds), an output holds none and its file
// is simply not removed on interruption.

#include <array>
#include <atomic>

namespace tavrine::platform {

template <typename Entry>
class PendingTable {
public:
    static constexpr int kSlots = 16;

    // A free slot, or -1.
    int claim() noexcept {
        for (int i = 0; i < kSlots; ++i) {
            int expected = kFree;
            if (slots_[i].state.compare_exchange_strong(expected, kHeld)) return i;
        }
        return -1;
    }
    void release(int slot) noexcept {
        if (slot >= 0) slots_[slot].state.store(kFree);
    }
    // The state leaves kRecorded before the entry changes, so that a handler
    // never removes a name that is half overwritten. `fill` returns false
    // for an entry it cannot hold (a name too long): nothing is recorded.
    template <typename Fill>
    void record(int slot, Fill&& fill) noexcept {
        if (slot < 0) return;
        Slot& held = slots_[slot];
        held.state.store(kHeld);
        if (fill(held.entry)) held.state.store(kRecorded);
    }
    // The file is gone or has its final name: nothing to remove any more.
    void forget(int slot) noexcept {
        if (slot >= 0) slots_[slot].state.store(kHeld);
    }
    // Calls `remove` on every recorded entry; safe while entries change.
    template <typename Remove>
    void remove_recorded(Remove&& remove) noexcept {
        for (Slot& slot : slots_) {
            if (slot.state.load() == kRecorded) remove(static_cast<const Entry&>(slot.entry));
        }
    }

private:
    enum State : int {
        kFree = 0,
        kHeld = 1,      // taken by an output, nothing to remove
        kRecorded = 2,  // the entry names a file to remove
    };
    struct Slot {
        std::atomic<int> state{kFree};
        Entry entry{};
    };
    static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the states");

    std::array<Slot, kSlots> slots_;
};

}  // namespace tavrine::platform
