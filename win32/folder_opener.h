#pragma once

#include <windows.h>

#include <string>

namespace tavrine::win32 {

// Shows the folder (a whole path, UTF-8) in Explorer; false when the system
// cannot.
bool open_in_explorer(HWND owner, const std::string& folder);

}  // namespace tavrine::win32
