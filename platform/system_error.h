#pragma once

namespace tavrine::platform {

// The errno value that stands for a Windows error code, so that every message
// keeps the form "cannot open 'x': No such file or directory" that strerror
// gives on both systems. A code without a counterpart gives EIO.
int errno_from_windows(unsigned long windows_error);

}  // namespace tavrine::platform
