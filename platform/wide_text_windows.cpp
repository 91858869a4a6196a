/*
 * Converts with two calls each way: the first, given no buffer, returns the length needed, and the
 * second fills a string of exactly that size.
 */
#include "platform/wide_text.h"

#include <windows.h>

#include <limits>
#include <stdexcept>

namespace tavrine::platform {

std::wstring wide_from_utf8(std::string_view text) {
    // The system's conversion functions treat a length of 0 as an error, so empty text returns
    // before them.
    if (text.empty()) return {};
    // The system takes lengths as int, so a larger size would not survive the cast below.
    if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) throw std::length_error("name too long");
    const int length = static_cast<int>(text.size());
    const int wide_length = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<size_t>(wide_length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), wide_length);
    return wide;
}

std::string utf8_from_wide(std::wstring_view wide) {
    if (wide.empty()) return {};
    if (wide.size() > static_cast<size_t>(std::numeric_limits<int>::max())) throw std::length_error("name too long");
    const int length = static_cast<int>(wide.size());
    // The length is passed explicitly, so no terminating null is counted: "é", one UTF-16 unit,
    // gives 2.
    const int utf8_length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(utf8_length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, text.data(), utf8_length, nullptr, nullptr);
    return text;
}

}  // namespace tavrine::platform
