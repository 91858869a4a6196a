/*
 * Pairs flockfile with funlockfile; the lock counts its owner's calls, so scopes may nest.
 */
#include "platform/stream_lock.h"

namespace tavrine::platform {

StreamLock::StreamLock(std::FILE* stream) : stream_(stream) { ::flockfile(stream_); }
StreamLock::~StreamLock() { ::funlockfile(stream_); }

}  // namespace tavrine::platform
