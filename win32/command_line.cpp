/*
 * Turns the program's arguments into a CommandLine and supplies the texts for help and version.
 * program_arguments gives the arguments in the form parse_command_line takes, without the
 * program's name. The parser only records what it meets while it walks the arguments and picks the
 * action after the last one, so the order of the options does not change the answer.
 */
#include "win32/command_line.h"

#include <windows.h>
#include <shellapi.h>

#include <string_view>

#include "tavrine/version.h"
#include "win32/utf16_text.h"

namespace tavrine::win32 {

CommandLine parse_command_line(std::span<const std::string> arguments) {
    CommandLine command;
    bool help = false;
    bool version = false;
    bool options_end = false;
    for (const std::string& argument : arguments) {
        const std::string_view text(argument);
        // An empty argument counts as a name too. After "--" even "--start" is one.
        if (options_end || !text.starts_with('-') || text == "-") {
            command.inputs.push_back(argument);
        } else if (text == "--") {
            options_end = true;
        } else if (text == "--start") {
            command.start = true;
        } else if (text == "-h" || text == "--help" || text == "-?" || text == "--help-all") {
            help = true;
        } else if (text == "-v" || text == "--version") {
            version = true;
        } else if (command.refusal.empty()) {
            // Only the first unknown option is kept. Short options are not split: "-hv" is refused
            // as 'hv'.
            const std::string_view name = text.substr(text.starts_with("--") ? 2 : 1);
            command.refusal = "Unknown option '" + std::string(name) + "'.";
        }
    }
    // As the Qt dialog's parser: a wrong option wins over a request for help.
    if (!command.refusal.empty()) {
        command.action = CommandLine::Action::refuse;
    } else if (help) {
        command.action = CommandLine::Action::print_help;
    } else if (version) {
        command.action = CommandLine::Action::print_version;
    }
    return command;
}

std::vector<std::string> program_arguments() {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    // A failed split answers as if no arguments were given.
    if (wide == nullptr) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(utf8_from_wide(wide[i]));
    // The pointers and their strings are one block, so one call frees them, after the last has
    // been copied.
    LocalFree(wide);
    return arguments;
}

// Nothing ties this text to parse_command_line: an option added there must be added here by hand.
std::string help_text() {
    return "Usage: tavrine-gui [options] [FILE...]\n"
           "Turns LAS and KVR point cloud files into PTS, PTX or TXT text files.\n"
           "\n"
           "Options:\n"
           "  -h, --help     Displays help on commandline options.\n"
           "  -v, --version  Displays version information.\n"
           "  --start        Starts converting the listed files at once.\n"
           "\n"
           "Arguments:\n"
           "  [FILE...]      LAS or KVR files to list; a folder stands for its files.\n";
}

std::string version_text() { return std::string("tavrine-gui ") + version() + "\n"; }

}  // namespace tavrine::win32
