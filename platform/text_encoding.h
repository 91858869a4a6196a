#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavrine::platform {

// Names travel through the program as UTF-8 bytes. On POSIX a name is bytes
// and stays as given, UTF-8 or not. On Windows a name is UTF-16: these
// convert explicitly, because path(std::string) and path::string() would
// go through the ANSI code page and turn "é" into "?".
//
// Windows: a byte sequence that is no UTF-8 gives U+FFFD for its bytes,
// and a lone surrogate in a UTF-16 name gives U+FFFD as well.
std::filesystem::path path_from_utf8(std::string_view name);
std::string utf8_from_path(const std::filesystem::path& path);

// The program's arguments as UTF-8, argv[0] included. On Windows they are
// taken from the wide command line (GetCommandLineW), since the narrow argv
// holds them in the ANSI code page; on POSIX they are argv as it is.
std::vector<std::string> utf8_arguments(int argc, char** argv);

// Where the last component of `path` begins: after its last separator,
// which on Windows is '\' as well as '/', and after a drive's colon ("C:a.las").
size_t file_name_start(std::string_view path);

}  // namespace tavrine::platform
