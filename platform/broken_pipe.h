#pragma once

// Inside platform/: what a failed write of file_stream.h checks on Windows.

#include <cstdio>

namespace tavrine::platform {

// Right after a write to `stream` failed with errno `error`: when
// end_quietly_on_broken_pipe() was called and the reader of that pipe has
// gone, ends the program with status 1, saying nothing; otherwise returns.
void after_write_failure(std::FILE* stream, int error) noexcept;

}  // namespace tavrine::platform
