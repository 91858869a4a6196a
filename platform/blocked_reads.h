#pragma once

#include <thread>

namespace tavrine::platform {

// Ends the wait of `thread` in a read that may never return (a pipe whose
// writer holds its data back): the read fails, and the reader takes that
// for the end of its data. Windows: CancelSynchronousIo, which ends
// whatever synchronous call of the thread's is waiting at that moment, and
// nothing when none is; a read the thread begins afterwards is not ended,
// so a caller that waits for the thread asks again until it ends. POSIX:
// nothing (its inputs of a batch are opened so that they never wait).
void end_blocked_reads(std::thread::native_handle_type thread);

}  // namespace tavrine::platform
