#include "win32/folder_paths.h"

#include <system_error>

#include "tavrine/paths.h"

namespace tavrine::win32 {

namespace {

std::filesystem::path whole(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal();
}

}  // namespace

// A folder named with its separator at the end ("out\") keeps none.
std::string whole_folder_path(const std::filesystem::path& folder) {
    std::filesystem::path path = whole(folder);
    if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
    return name_from_path(path);
}

std::string folder_holding(const std::filesystem::path& file) { return name_from_path(whole(file).parent_path()); }

}  // namespace tavrine::win32
