#include "convert/unfinished_outputs.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

namespace tavrine {

namespace {

constexpr int kSlots = 16;
constexpr size_t kNameCapacity = 256;  // a folder entry's name, with its terminating NUL

enum SlotState : int {
    kFree = 0,
    kHeld = 1,      // taken by a handle, no path to remove
    kRecorded = 2,  // folder and name hold a file to remove
};

struct Slot {
    std::atomic<int> state{kFree};
    int folder = -1;
    char name[kNameCapacity] = {};
};

static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the states");

// Global on purpose: a signal handler has no other way to reach it.
std::array<Slot, kSlots> g_slots;

}  // namespace

UnfinishedOutput::UnfinishedOutput() {
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (g_slots[i].state.compare_exchange_strong(expected, kHeld)) {
            slot_ = i;
            return;
        }
    }
}

UnfinishedOutput::~UnfinishedOutput() {
    if (slot_ >= 0) g_slots[slot_].state.store(kFree);
}

// The state leaves kRecorded before the name changes, so that a handler
// never removes a name that is half overwritten.
void UnfinishedOutput::set(int folder, std::string_view name) {
    if (slot_ < 0) return;
    Slot& slot = g_slots[slot_];
    slot.state.store(kHeld);
    if (name.size() >= kNameCapacity) return;
    slot.folder = folder;
    std::memcpy(slot.name, name.data(), name.size());
    slot.name[name.size()] = '\0';
    slot.state.store(kRecorded);
}

void UnfinishedOutput::clear() {
    if (slot_ >= 0) g_slots[slot_].state.store(kHeld);
}

void remove_unfinished_outputs() noexcept {
    for (Slot& slot : g_slots) {
        if (slot.state.load() == kRecorded) ::unlinkat(slot.folder, slot.name, 0);
    }
}

}  // namespace tavrine
