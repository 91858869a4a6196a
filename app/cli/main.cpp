// The command-line front end: the dialog's options as flags, one run over the
// files given, the run's status texts and the reader's and writer's messages
// on standard error.

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/cli/interruption.h"
#include "app/cli/terminal_progress_bar.h"
#include "app/cli/terminal_status_line.h"
#include "app/conversion_options.h"
#include "app/conversion_run.h"
#include "app/file_summary.h"
#include "app/path_list.h"

namespace tavrine {
namespace {

// Turns the argument list into either header summaries on standard output or one conversion run,
// and maps the outcome to the exit status. run() binds the flags to a CommandLine, lets CLI11
// parse and check them, then hands the filled struct to print_summaries() or convert(). Both put
// the files in a PathList; convert() also fills ConversionOptions and gives the two to
// run_conversion() with a status line and a progress bar for standard error. Precision and
// separator names are checked during parsing, so convert() uses them without testing them again.
constexpr int kExitConverted = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "Usage: tavrine [--parse STRING] [--precision cm|mm|0.1mm|0.01mm|0.001mm|original]\n"
    "               [--force pts|txt] [--overwrite] [--separator NAME] [--quiet] FILE...\n"
    "       tavrine --info FILE...\n"
    "       tavrine --help | --version\n";

// This is a printf format: the single %s receives kUsage. A literal percent sign added to the text
// has to be written as %%.
constexpr const char* kHelp =
    "Converts LAS and KVR point cloud files to text, each written beside its\n"
    "input with the extension .pts, .ptx or .txt.\n"
    "\n"
    "%s"
    "\n"
    "Options:\n"
    "  --parse STRING     columns of a line, one symbol each (for example xyz, xyzi,\n"
    "                     xyziRGB, xyzRGB), or original: as the file records it (default)\n"
    "  --precision VALUE  cm, mm, 0.1mm, 0.01mm, 0.001mm, or original: the file's own\n"
    "                     scale factors (default)\n"
    "  --force pts|txt    write PTS or plain TXT instead of the form the file records\n"
    "  --overwrite        replace output files that exist\n"
    "  --separator NAME   between columns: comma, tab, dot, period, colon, semicolon,\n"
    "                     hyphen, minus or space (default)\n"
    "  --quiet            no progress bar\n"
    "  --info             print a summary of each file's header; convert nothing\n"
    "  --help             print this help\n"
    "  --version          print the version\n"
    "\n"
    "Each output is written under a temporary name beside it and takes its name\n"
    "only when whole: a failed or interrupted conversion leaves an earlier output\n"
    "as it was.\n"
    "\n"
    "Exit status: 0 when every file converted completely; 1 when a file failed\n"
    "or its points ended early (its output keeps the points read); 2 for a usage\n"
    "error; 128 + the signal number when interrupted (130 for Ctrl-C).\n";

// Stands in for the terminal bar when none is drawn, so that run_conversion() gets a valid
// ProgressBar in both cases.
class NoProgressBar : public ProgressBar {
public:
    void set_range(int64_t, int64_t) override {}
    void set_position(int64_t) override {}
};

// The keys serve both as the accepted values of --precision and as the lookup table in convert(),
// so a new entry here is accepted and used at once. 0.0 stands for "original", not for a step of
// zero.
const std::map<std::string, double> kPrecisions = {
    {"cm", 0.01},       {"mm", 0.001},       {"0.1mm", 0.0001},
    {"0.01mm", 0.00001}, {"0.001mm", 0.000001}, {"original", 0.0},
};

// The separator names the text writer accepts; anything else is a usage
// error here rather than one failed file per input.
const std::vector<std::string> kSeparators = {"comma", "tab",   "dot",   "period", "colon",
                                              "semicolon", "hyphen", "minus", "space"};

// CLI11 writes into these fields while parsing; a field whose option is absent keeps its default.
// An empty force or separator therefore means "not given", and convert() then leaves that setting
// of ConversionOptions alone.
struct CommandLine {
    std::string parse_string = "original";
    std::string precision = "original";
    std::string force;
    std::string separator;
    bool overwrite = false;
    bool quiet = false;
    bool info = false;
    std::vector<std::string> files;
};

std::vector<std::string> keys_of(const std::map<std::string, double>& table) {
    std::vector<std::string> keys;
    for (const auto& entry : table) keys.push_back(entry.first);
    return keys;
}

int print_summaries(const std::vector<std::string>& files) {
    PathList list;
    for (const std::string& file : files) list.add(file);
    bool all_read = true;
    for (int32_t i = 0; i < list.count(); ++i) {
        std::string report;
        // The call stands left of &&, so a file is still summarized after an earlier one failed;
        // the other way round, the first failure would skip the rest.
        all_read = summarize(list, i, report) && all_read;
        std::string text(*list.get_path(i));
        text += '\n';
        for (char c : report) {
            if (c != '\r') text += c;
        }
        // back() is valid even for an empty report, since the path and its line end are already in
        // the text. A report "a\r\nb" comes out as the path, "a" and "b" on three lines.
        if (text.back() != '\n') text += '\n';
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    std::fflush(stdout);
    return all_read ? kExitConverted : kExitFailed;
}

int convert(const CommandLine& command) {
    ConversionOptions options;
    options.set_parse_string(command.parse_string);
    // at() would throw for an unknown name, but the option's check and the default "original" keep
    // the name within the table.
    options.set_precision(kPrecisions.at(command.precision));
    if (!command.force.empty()) options.set_forced_format(command.force);
    if (!command.separator.empty()) options.set_separator(command.separator);
    options.set_overwrite(command.overwrite);

    PathList list;
    for (const std::string& file : command.files) list.add(file);

    TerminalProgressBar terminal_bar(stderr);
    NoProgressBar no_bar;
    const bool draw_bar = !command.quiet && isatty(fileno(stderr));
    TerminalStatusLine status(stderr, draw_bar ? &terminal_bar : nullptr);
    // The cast gives the conditional a common type: the two bars are unrelated classes that share
    // just their base.
    ProgressBar& progress = draw_bar ? static_cast<ProgressBar&>(terminal_bar) : no_bar;

    // Installed before the conversion starts, with draw_bar telling the handler whether its
    // message must first leave an open bar line.
    set_up_run_signals(draw_bar);
    const bool all_converted = run_conversion(options, list, status, progress);
    if (draw_bar) terminal_bar.end_line();
    return all_converted ? kExitConverted : kExitFailed;
}

int run(int argc, char** argv) {
    CommandLine command;
    CLI::App app("", "tavrine");
    app.set_version_flag("--version", "tavrine 1.0");

    // The help text is written out in full above; the options carry none.
    auto* parse = app.add_option("--parse", command.parse_string);
    auto* precision = app.add_option("--precision", command.precision)->check(CLI::IsMember(keys_of(kPrecisions)));
    auto* force = app.add_option("--force", command.force)->check(CLI::IsMember({"pts", "txt"}));
    auto* overwrite = app.add_flag("--overwrite", command.overwrite);
    auto* separator = app.add_option("--separator", command.separator)->check(CLI::IsMember(kSeparators));
    app.add_flag("--quiet", command.quiet);
    auto* info = app.add_flag("--info", command.info);
    app.add_option("FILE", command.files)->required();
    // An exclusion in CLI11 works in both directions, so the order of the flags does not matter.
    // --quiet is not in the list and may accompany --info, where it changes nothing.
    for (auto* conversion_option : {parse, precision, force, overwrite, separator}) {
        info->excludes(conversion_option);
    }

    try {
        // Help and version requests arrive as exceptions derived from ParseError. Their handlers
        // must come before the general one, or --help would end as a usage error with status 2.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::printf(kHelp, kUsage);
        return kExitConverted;
    } catch (const CLI::CallForVersion&) {
        std::puts("tavrine 1.0");
        return kExitConverted;
    } catch (const CLI::ParseError& error) {
        std::fprintf(stderr, "tavrine: %s\n%s", error.what(), kUsage);
        return kExitUsage;
    }

    if (command.info) return print_summaries(command.files);
    return convert(command);
}

}  // namespace
}  // namespace tavrine

int main(int argc, char** argv) { return tavrine::run(argc, argv); }
