#pragma once

// Runs a program to its end, as the tests of the library run the command
// line beside it to compare: with arguments, a working folder and its
// standard streams on files. On POSIX and on Windows (where the arguments
// travel as one UTF-16 command line, quoted as the C run-time splits it).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavrine::test {

struct ChildRun {
    std::filesystem::path program{};    // empty: the built tavrine
    std::vector<std::string> args{};    // after the program name, UTF-8
    std::filesystem::path dir{};        // the working folder; empty: this one's
    std::filesystem::path out_path{};   // standard output goes to this file
    std::filesystem::path err_path{};   // standard error goes to this file
    std::optional<std::filesystem::path> in_path{};  // standard input; none: the null device
};

// The built command line (tavrine, tavrine.exe).
std::filesystem::path tavrine_binary();

// The program's exit status; -1 when it could not be started or did not
// end by exiting (a POSIX signal).
int run_child(const ChildRun& run);

}  // namespace tavrine::test
