// Prints the default thread count of this process, for a test that starts
// it under a narrower affinity than its own.

#include <cstdio>

#include "platform/usable_cpus.h"

int main() {
    std::printf("%u\n", tavrine::platform::usable_cpu_count());
    return 0;
}
