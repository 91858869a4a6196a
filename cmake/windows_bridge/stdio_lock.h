#pragma once

// A bridge for the Windows cross build while the product still calls POSIX
// directly: las/message_sink.cpp locks standard error with flockfile, which
// the Windows C run-time names _lock_file. Forced into that one file by
// las/CMakeLists.txt; it goes when the platform layer takes the lock.

#include <cstdio>

inline void flockfile(std::FILE* stream) { _lock_file(stream); }
inline void funlockfile(std::FILE* stream) { _unlock_file(stream); }
