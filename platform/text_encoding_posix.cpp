/*
 * Passes names through byte for byte, with '/' as the one separator; nothing here checks or
 * converts an encoding.
 */
#include "platform/text_encoding.h"

namespace tavrine::platform {

std::filesystem::path path_from_utf8(std::string_view name) { return std::filesystem::path(std::string(name)); }

std::string utf8_from_path(const std::filesystem::path& path) { return path.native(); }

std::vector<std::string> utf8_arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

bool is_separator(char c) { return c == '/'; }

char separator_after(std::string_view) { return '/'; }

size_t file_name_start(std::string_view path) {
    const size_t slash = path.rfind('/');
    // Without a '/' the whole path is the name. "a/b.las" has its slash at 1 and gives 2; "a/"
    // also gives 2, its length, an empty name.
    return slash == std::string_view::npos ? 0 : slash + 1;
}

std::string comparable_name(std::string_view name) { return std::string(name); }

}  // namespace tavrine::platform
