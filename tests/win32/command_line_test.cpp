// The dialog's command line: the Qt dialog's options and answers.

#include "win32/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrine::win32 {
namespace {

using Action = CommandLine::Action;

// Checks parse_command_line against a table of argument lists, then the two fixed texts, help_text
// and version_text. Each row of the table gives the arguments and the four fields the answer must
// have, and Parses compares all four, so a refused command line still has its inputs and its start
// flag checked.
struct Case {
    const char* name;
    std::vector<std::string> arguments;  // after the program's name
    Action action;
    std::vector<std::string> inputs;
    bool start;
    std::string refusal;
};

class CommandLineTest : public testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, Parses) {
    const Case& c = GetParam();
    const CommandLine command = parse_command_line(c.arguments);
    EXPECT_EQ(command.action, c.action);
    EXPECT_EQ(command.inputs, c.inputs);
    EXPECT_EQ(command.start, c.start);
    EXPECT_EQ(command.refusal, c.refusal);
}

// A refusal wins over help, and help over version, whatever their order: "--version --help" prints
// help. Parsing goes on after an unknown option, so "--bogus a.las" still lists a.las, but the
// refusal names the first one. After "--" everything is a name, a second "--" too, which is why
// start stays false in that row.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    testing::Values(
        Case{"nothing", {}, Action::show_dialog, {}, false, ""},
        Case{"files_and_start", {"a.las", "--start", "C:\\d\\b.kvr"}, Action::show_dialog, {"a.las", "C:\\d\\b.kvr"},
             true, ""},
        Case{"utf8_space_and_dash_alone", {"t\xc3\xa4 le.las", "-", "--start"}, Action::show_dialog,
             {"t\xc3\xa4 le.las", "-"}, true, ""},
        Case{"after_double_dash_options_are_names", {"a.las", "--", "--start", "-x.las", "--"}, Action::show_dialog,
             {"a.las", "--start", "-x.las", "--"}, false, ""},
        Case{"help", {"--help"}, Action::print_help, {}, false, ""},
        Case{"help_short_forms", {"-h", "-?"}, Action::print_help, {}, false, ""},
        Case{"version", {"a.las", "-v"}, Action::print_version, {"a.las"}, false, ""},
        Case{"help_before_version", {"--version", "--help"}, Action::print_help, {}, false, ""},
        Case{"unknown_long_option", {"--bogus", "a.las"}, Action::refuse, {"a.las"}, false, "Unknown option 'bogus'."},
        Case{"unknown_short_option_wins_over_help", {"--help", "-x"}, Action::refuse, {}, false,
             "Unknown option 'x'."},
        Case{"first_unknown_option_named", {"-x", "--y"}, Action::refuse, {}, false, "Unknown option 'x'."}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The options are only searched for, so their descriptions can be reworded freely. The usage line
// and the version text are compared exactly and change together with this test.
TEST(CommandLineTexts, HelpNamesEveryOptionAndVersionTheLibrary) {
    const std::string help = help_text();
    EXPECT_TRUE(help.starts_with("Usage: tavrine-gui [options] [FILE...]\n")) << help;
    for (const char* option : {"--help", "--version", "--start", "[FILE...]"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(version_text(), "tavrine-gui 1.0\n");
}

}  // namespace
}  // namespace tavrine::win32
