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

// Why the system would not take `name` (UTF-8) for the file it spells, or
// an empty string when it would, as always on POSIX. On Windows a name
// whose component the system takes for a device ("'aux.las' is a device
// name on Windows": CON, PRN, AUX, NUL, COM1-9, LPT1-9, with any extension)
// or changes (one ending in a dot or a space, which Windows drops) is
// refused: the library neither opens nor creates such a file, and an input
// so named fails at once with this reason.
TAVRINE_API std::string name_refusal(std::string_view name);

// std::fopen for a path (_wfopen on Windows, where fopen's narrow name goes
// through the ANSI code page). Null with errno set when the system refuses.
TAVRINE_API std::FILE* open_file(const std::filesystem::path& path, const char* mode);

// std::filesystem::create_directories for a path of any length (on Windows
// its calls stop at 260 units). Empty when `folder` is a folder now,
// existing before or not; otherwise why not, as an errno value.
TAVRINE_API std::error_code make_folders(const std::filesystem::path& folder);

}  // namespace tavrine
