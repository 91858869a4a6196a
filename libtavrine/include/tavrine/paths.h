#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "tavrine/export.h"

namespace tavrine {

// The library names files as its string views give them (InputList::path,
// the messages, InputFinder::add): UTF-8 on Windows, and on POSIX the bytes
// the system uses, UTF-8 or not. These cross between such a name and a
// std::filesystem::path, which is UTF-16 on Windows, without the ANSI code
// page that path(std::string) and path::string() go through there (and
// which turns "č" into "?"). On POSIX they keep the bytes as they are.
TAVRINE_API std::filesystem::path path_from_name(std::string_view name);
TAVRINE_API std::string name_from_path(const std::filesystem::path& path);

// std::fopen for a path (_wfopen on Windows, where fopen's narrow name goes
// through the ANSI code page). Null with errno set when the system refuses.
TAVRINE_API std::FILE* open_file(const std::filesystem::path& path, const char* mode);

// std::filesystem::create_directories for a path of any length (on Windows
// its calls stop at 260 units). Empty when `folder` is a folder now,
// existing before or not; otherwise why not, as an errno value.
TAVRINE_API std::error_code make_folders(const std::filesystem::path& folder);

}  // namespace tavrine
