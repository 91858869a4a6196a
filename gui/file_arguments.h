#pragma once

#include <span>
#include <string>
#include <vector>

namespace tavrine {

// The FILE arguments of the dialog's command line, as the bytes the system
// gave them: a name that is not UTF-8 would not survive the QString of Qt's
// parser, under any locale. `arguments` is argv without the program name,
// after QApplication took out the options it knows; the rule is the
// parser's: after "--" every argument is a file, before it one that starts
// with '-' is an option, but "-" alone is a file.
std::vector<std::string> file_arguments(std::span<const char* const> arguments);

}  // namespace tavrine
