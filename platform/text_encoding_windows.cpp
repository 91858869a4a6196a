#include "platform/text_encoding.h"

#include <windows.h>
#include <shellapi.h>

#include <limits>
#include <stdexcept>

namespace tavrine::platform {

namespace {

std::wstring wide_from_utf8(std::string_view text) {
    if (text.empty()) return {};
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
    const int utf8_length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(utf8_length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, text.data(), utf8_length, nullptr, nullptr);
    return text;
}

}  // namespace

std::filesystem::path path_from_utf8(std::string_view name) { return std::filesystem::path(wide_from_utf8(name)); }

std::string utf8_from_path(const std::filesystem::path& path) { return utf8_from_wide(path.native()); }

std::vector<std::string> utf8_arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // Without the wide line (no memory) the narrow one is all there is.
    if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) arguments.push_back(utf8_from_wide(wide[i]));
    LocalFree(wide);
    return arguments;
}

size_t file_name_start(std::string_view path) {
    const size_t separator = path.find_last_of("/\\");
    if (separator != std::string_view::npos) return separator + 1;
    // "C:a.las" names a.las in drive C's current folder.
    if (path.size() >= 2 && path[1] == ':') return 2;
    return 0;
}

}  // namespace tavrine::platform
