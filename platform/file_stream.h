#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace tavrine::platform {

// std::fopen for a path, which on Windows is UTF-16 (_wfopen): fopen's
// narrow name would go through the ANSI code page there. Null with errno
// set when the system refuses. "b" in `mode` is what keeps "\r\n" as two
// bytes on Windows.
std::FILE* open_file(const std::filesystem::path& path, const char* mode);

// std::fwrite and std::fflush as a filter needs them on every system: once
// end_quietly_on_broken_pipe() was called, a write to a pipe whose reader has
// gone ends the program quietly (POSIX: SIGPIPE does it; Windows has no such
// signal, so the failed call does). Any other failure is the caller's to
// report, with errno as the call left it.
size_t write_to_stream(std::FILE* stream, const void* data, size_t size);
// True when every byte buffered so far reached the file and no earlier
// write of the stream failed.
bool flush_stream(std::FILE* stream);

// The stream's position in 64 bits (a text output passes 2 GiB); -1 where it
// has none (a pipe).
int64_t stream_position(std::FILE* stream);

}  // namespace tavrine::platform
