#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace tavrine::win32 {

// The captions of the folder picker, as the Qt dialog words them.
inline constexpr std::wstring_view kAddFolderCaption = L"Add the LAS and KVR files of a folder";
inline constexpr std::wstring_view kOutputFolderCaption = L"Write the outputs to";

// Asks the user for a folder with the system's folder picker over `owner`,
// `caption` in its title bar; answers the folder's full path as UTF-8, or
// nothing when the user cancels (or the system offers no picker). Needs a
// single-threaded apartment on the calling thread, as the window's thread has.
std::string choose_folder(HWND owner, std::wstring_view caption);

}  // namespace tavrine::win32
