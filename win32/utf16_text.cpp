/*
 * Converts between UTF-8 and UTF-16 with two system calls each way: the first measures the result,
 * the second fills a string of that size.
 */
#include "win32/utf16_text.h"

#include <windows.h>

#include <limits>
#include <stdexcept>

namespace tavrine::win32 {

namespace {

// The system calls take lengths as int, where -1 means zero-terminated text, so a size beyond int
// throws rather than wraps.
int counted(size_t size) {
    if (size > static_cast<size_t>(std::numeric_limits<int>::max())) throw std::length_error("text too long");
    return static_cast<int>(size);
}

}  // namespace

std::wstring wide_from_utf8(std::string_view text) {
    // The system call treats a length of 0 as an error, so empty text returns first.
    if (text.empty()) return {};
    const int length = counted(text.size());
    const int wide_length = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<size_t>(wide_length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), wide_length);
    return wide;
}

std::string utf8_from_wide(std::wstring_view text) {
    if (text.empty()) return {};
    const int length = counted(text.size());
    const int utf8_length = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(utf8_length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), utf8_length, nullptr, nullptr);
    return utf8;
}

}  // namespace tavrine::win32
