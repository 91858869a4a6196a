#pragma once

#include <span>
#include <string>
#include <vector>

namespace tavrine::win32 {

// What the dialog's command line asks for: the Qt dialog's options and
// answers, so that both programs take the same command lines.
struct CommandLine {
    enum class Action {
        show_dialog,
        print_help,
        print_version,
        refuse,  // an unknown option: `refusal` says which
    };
    Action action = Action::show_dialog;
    std::vector<std::string> inputs;  // files and folders to list, in order
    bool start = false;               // convert them at once
    std::string refusal;              // "Unknown option 'x'."
};

// `arguments` after the program's name. A name is any argument that is not
// an option: one that does not begin with '-', a '-' alone, and everything
// after "--".
CommandLine parse_command_line(std::span<const std::string> arguments);

// The program's arguments after its name, as UTF-8, from the wide command
// line: the narrow one holds them in the ANSI code page on a system that
// ignores the manifest's UTF-8.
std::vector<std::string> program_arguments();

// What --help and --version print, lines ending in '\n'.
std::string help_text();
std::string version_text();

}  // namespace tavrine::win32
