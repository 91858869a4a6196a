#include "platform/text_encoding.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>

#include "platform/wide_text.h"

namespace tavrine::platform {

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

bool is_separator(char c) { return c == '/' || c == '\\'; }

char separator_after(std::string_view folder) {
    const size_t separator = folder.find_last_of("/\\");
    return separator == std::string_view::npos ? '/' : folder[separator];
}

size_t file_name_start(std::string_view path) {
    const size_t separator = path.find_last_of("/\\");
    if (separator != std::string_view::npos) return separator + 1;
    // "C:a.las" names a.las in drive C's current folder.
    if (path.size() >= 2 && path[1] == ':') return 2;
    return 0;
}

// The invariant locale's upper case, which is what NTFS's own table of
// upper-case letters holds for the letters of every script; a name that
// would not map keeps its spelling, so that it still compares by bytes.
std::string comparable_name(std::string_view name) {
    std::wstring wide = wide_from_utf8(name);
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    if (wide.empty()) return {};
    const int length = static_cast<int>(wide.size());
    std::wstring upper(wide.size(), L'\0');
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), length, upper.data(), length, nullptr,
                      nullptr, 0) == length) {
        wide = std::move(upper);
    }
    return utf8_from_wide(wide);
}

}  // namespace tavrine::platform
