#pragma once

#include <string>
#include <string_view>

namespace tavrine {

// One line of JSON (without its line end) for `path`: the path and every
// value of the file's summary under snake_case names, numbers as JSON
// numbers; or the path and an "error" member when the file cannot be read:
// "cannot open file: REASON" with the system's reason where opening failed,
// else the reader's own message (which also goes to standard error).
// `ok` tells which of the two it is. A file found by walking a folder must be
// a regular file; nothing is waited on.
std::string summary_json_line(std::string_view path, bool found_in_folder, bool& ok);

}  // namespace tavrine
