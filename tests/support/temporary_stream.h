#pragma once

#include <cstdio>
#include <string_view>

namespace tavrine::test {

// A stream on a new file that nobody else sees, read and written in binary,
// gone once closed: std::tmpfile() on POSIX. Windows' tmpfile makes its
// files in the root of the current drive, under names that test processes
// running side by side share; this one makes them in the temporary folder.
// Null when none can be made.
std::FILE* temporary_stream();

// A temporary stream holding `bytes`, positioned at its start: what a list
// or a file read from memory reads (fmemopen, which Windows lacks).
std::FILE* temporary_stream_holding(std::string_view bytes);

}  // namespace tavrine::test
