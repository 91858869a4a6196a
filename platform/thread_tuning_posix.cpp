#include "platform/thread_tuning.h"

#include <malloc.h>
#include <pthread.h>

#include <cstddef>

namespace tavrine::platform {

namespace {

// The workers decode and format with a few kilobytes of locals; the rest
// leaves room for the sanitizers' larger frames.
constexpr size_t kThreadStack = size_t{1} << 20;

}  // namespace

void keep_threads_small() {
    mallopt(M_ARENA_MAX, 1);
    pthread_attr_t attributes;
    if (pthread_getattr_default_np(&attributes) != 0) return;
    size_t stack = 0;
    if (pthread_attr_getstacksize(&attributes, &stack) == 0 && stack > kThreadStack &&
        pthread_attr_setstacksize(&attributes, kThreadStack) == 0) {
        pthread_setattr_default_np(&attributes);
    }
    pthread_attr_destroy(&attributes);
}

}  // namespace tavrine::platform
