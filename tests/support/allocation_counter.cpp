#include "tests/support/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {
// Per thread, so that a test's own threads or the test framework's do not
// blur what the code under test allocates.
thread_local int active_counters = 0;
thread_local long allocations = 0;

void* allocate(std::size_t size) {
    if (active_counters > 0) ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// The replaced operator new takes its memory from malloc, so free is the match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace tavrine::test {

AllocationCounter::AllocationCounter() {
    if (active_counters++ == 0) allocations = 0;
}

AllocationCounter::~AllocationCounter() { stop(); }

void AllocationCounter::stop() {
    if (running_) {
        running_ = false;
        --active_counters;
    }
}

long AllocationCounter::count() const { return allocations; }

}  // namespace tavrine::test
