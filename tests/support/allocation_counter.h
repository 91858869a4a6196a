#pragma once

// Counts the heap allocations this thread makes while a counter lives. The
// global operator new of any test program that uses it is replaced (in
// allocation_counter.cpp) by one that counts and otherwise forwards to malloc,
// so the rest of that program is unaffected.

namespace tavrine::test {

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Allocations by this thread since the counter was made (or stopped).
    long count() const;
    // Ends the counting early, so that checks after it do not count.
    void stop();

private:
    bool running_ = true;
};

}  // namespace tavrine::test
