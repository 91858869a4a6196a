#pragma once

#include <filesystem>
#include <string>

namespace tavrine::win32 {

// The folders "Open folder" shows, as whole paths in UTF-8: Explorer
// needs the whole path, and the run's names may be relative to the
// program's folder. Made relative to the current folder; a path the system
// cannot complete stays as it is.
//
// The folder itself: "out" with C:\survey current gives "C:\survey\out".
std::string whole_folder_path(const std::filesystem::path& folder);
// The folder that holds a file: "C:\survey\a.pts" gives "C:\survey".
std::string folder_holding(const std::filesystem::path& file);

}  // namespace tavrine::win32
