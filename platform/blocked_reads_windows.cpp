#include "platform/blocked_reads.h"

#include <windows.h>
#include <pthread.h>

namespace tavrine::platform {

void end_blocked_reads(std::thread::native_handle_type thread) {
    // The thread's own handle, which winpthreads keeps: not to be closed.
    const HANDLE handle = pthread_gethandle(thread);
    if (handle != nullptr) CancelSynchronousIo(handle);
}

}  // namespace tavrine::platform
