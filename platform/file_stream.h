#pragma once

#include <cstdio>
#include <filesystem>

namespace tavrine::platform {

// std::fopen for a path, which on Windows is UTF-16 (_wfopen): fopen's
// narrow name would go through the ANSI code page there. Null with errno
// set when the system refuses. "b" in `mode` is what keeps "\r\n" as two
// bytes on Windows.
std::FILE* open_file(const std::filesystem::path& path, const char* mode);

}  // namespace tavrine::platform
