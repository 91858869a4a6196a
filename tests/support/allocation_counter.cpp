#include "tests/support/allocation_counter.h"

#include <cstdlib>
#include <new>

// ThreadSanitizer brings its own operator new, which cannot be replaced
// beside it; the counter then counts nothing, and its tests do not run there.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TAVRINE_OWN_OPERATOR_NEW 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define TAVRINE_OWN_OPERATOR_NEW 1
#endif

namespace {
// Per thread, so that a test's own threads or the test framework's do not
// blur what the code under test allocates.
thread_local int active_counters = 0;
thread_local long allocations = 0;

#ifndef TAVRINE_OWN_OPERATOR_NEW
void* allocate(std::size_t size) {
    if (active_counters > 0) ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
#endif
}  // namespace

#ifndef TAVRINE_OWN_OPERATOR_NEW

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
#endif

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
