/*
 * Spells paths so that the system takes them beyond MAX_PATH. Both functions resolve the name with
 * GetFullPathNameW and add the prefix only past the short limit; system_path otherwise keeps the
 * caller's spelling.
 */
#include "platform/long_path.h"

#include <windows.h>

namespace tavrine::platform {

namespace {

// CreateDirectoryW leaves room for an 8.3 name in MAX_PATH.
constexpr size_t kLongestShortPath = MAX_PATH - 12 - 1;

bool is_verbatim(std::wstring_view path) {
    return path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\") || path.starts_with(L"\\??\\");
}

std::wstring full_path_of(std::wstring_view path) {
    const std::wstring given(path);
    // The length asked for counts the closing null, the one written does not: "C:\a" gives 5, then
    // 4.
    const DWORD length = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (length == 0) return given;
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(given.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length) return given;
    full.resize(written);
    return full;
}

}  // namespace

std::wstring whole_path(std::wstring_view path) {
    if (is_verbatim(path)) return std::wstring(path);
    std::wstring full = full_path_of(path);
    // MAX_PATH is 260, so 247 units stay plain and 248 get the prefix.
    if (full.size() <= kLongestShortPath || is_verbatim(full)) return full;
    // "\\server\share" becomes "\\?\UNC\server\share".
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::wstring system_path(std::wstring_view path) {
    if (path.empty() || is_verbatim(path)) return std::wstring(path);
    std::wstring whole = whole_path(path);
    return whole.starts_with(L"\\\\?\\") ? whole : std::wstring(path);
}

}  // namespace tavrine::platform
