#pragma once

#include <cstdio>

namespace tavrine::platform {

// Holds a C stream's own lock for a scope, so that several writes from one
// thread land together between other threads' (flockfile on POSIX, the
// Windows C run-time's _lock_file). For las/message_sink.cpp.
class StreamLock {
public:
    explicit StreamLock(std::FILE* stream);
    ~StreamLock();
    StreamLock(const StreamLock&) = delete;
    StreamLock& operator=(const StreamLock&) = delete;

private:
    std::FILE* stream_;
};

}  // namespace tavrine::platform
