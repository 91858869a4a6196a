/*
 * Does nothing, so that a program can call keep_threads_small on either system unconditionally.
 */
#include "platform/thread_tuning.h"

namespace tavrine::platform {

void keep_threads_small() {}

}  // namespace tavrine::platform
