#pragma once

#include <string>

namespace tavrine::platform {

// The words for an errno value in a message: strerror's, which name the
// same failure alike on both systems, except where Windows means more by
// the value: EBUSY there is a file that another program holds open without
// sharing it.
std::string error_text(int error_number);

// The errno value that stands for a Windows error code, so that every message
// keeps the form "cannot open 'x': No such file or directory" that strerror
// gives on both systems. A code without a counterpart gives EIO. Windows
// only.
int errno_from_windows(unsigned long windows_error);

}  // namespace tavrine::platform
