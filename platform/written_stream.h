#pragma once

// Inside platform/: the end of a pending output's stream, the same on every
// system.

#include <cerrno>
#include <cstdio>

namespace tavrine::platform {

// Flushes and closes a stream that was written to; `stream` is null after.
// Returns 0 when every byte reached the file, else the error number: the
// first failure's, EIO for one that set none, so that it never reads as
// success.
inline int close_written_stream(std::FILE*& stream) {
    errno = 0;
    const bool written = std::fflush(stream) == 0 && !std::ferror(stream);
    int error = written ? 0 : (errno != 0 ? errno : EIO);
    errno = 0;
    const bool closed = std::fclose(stream) == 0;
    stream = nullptr;
    if (error == 0 && !closed) error = errno != 0 ? errno : EIO;
    return error;
}

}  // namespace tavrine::platform
