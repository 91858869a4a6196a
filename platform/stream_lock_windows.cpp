/*
 * The constructor waits until the stream's lock is free, and the destructor releases it.
 */
#include "platform/stream_lock.h"

namespace tavrine::platform {

StreamLock::StreamLock(std::FILE* stream) : stream_(stream) { _lock_file(stream_); }
StreamLock::~StreamLock() { _unlock_file(stream_); }

}  // namespace tavrine::platform
