#pragma once

#include <cstddef>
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

// Whether `c` separates the components of a path: '/' on POSIX (where '\'
// is a byte of a name), '/' and '\' on Windows.
bool is_separator(char c);
// What joins `folder` and a name in it: '/' on POSIX; on Windows the last
// separator the folder's spelling holds, so that a path keeps to one kind
// ("C:\data\a.las"), and '/' when it holds none, as on POSIX ("tiles/a.las").
char separator_after(std::string_view folder);

// Where the last component of `path` begins: after its last separator, and
// on Windows after a drive's colon ("C:a.las").
size_t file_name_start(std::string_view path);

// A name in the form in which two names the file system takes for one name
// compare equal: as it is on POSIX, where names differ by their bytes; on
// Windows in upper case and with '\' for '/', as its file systems compare
// names ("A.las" and "a.LAS" name one file there).
std::string comparable_name(std::string_view name);

}  // namespace tavrine::platform
