#pragma once

#include <windows.h>

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace tavrine::win32 {

// The filters the file dialog offers, in its notation (pairs of text and
// patterns, each ended by NUL, the list by a second NUL): both kinds first,
// then each alone.
inline constexpr wchar_t kFileFilterText[] =
    L"Point clouds (*.las;*.kvr)\0*.las;*.kvr\0KVR (*.kvr)\0*.kvr\0LAS (*.las)\0*.las\0\0";
// All of it: a view made from the pointer alone would end at the first NUL.
inline constexpr std::wstring_view kFileFilter{kFileFilterText, std::size(kFileFilterText) - 1};

// Asks the user for input files with the system's file-open dialog, several
// at once; answers their full paths as UTF-8 in the order the dialog gives
// them, none when the user cancels.
std::vector<std::string> choose_input_files(HWND owner);

// The full paths a multiple-selection file dialog's buffer names: either
// one full path, or the folder and then each file's name, each ended by a
// NUL and the list by a second NUL.
std::vector<std::wstring> selected_paths(std::wstring_view buffer);

}  // namespace tavrine::win32
