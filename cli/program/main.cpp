// The command-line front end: the dialog's options as flags, one run over the
// files given, the run's status texts and the reader's and writer's messages
// on standard error.

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/summary_json.h"
#include "cli/terminal_progress_bar.h"
#include "cli/terminal_status_line.h"
#include "convert/conversion_options.h"
#include "convert/conversion_run.h"
#include "convert/file_summary.h"
#include "convert/input_expansion.h"
#include "convert/interruption.h"
#include "convert/option_values.h"
#include "convert/output_clash.h"
#include "convert/path_list.h"
#include "convert/standard_streams.h"
#include "convert/thread_footprint.h"
#include "convert/unfinished_outputs.h"
#include "las/printable_text.h"

namespace tavrine {
namespace {

constexpr int kExitConverted = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "Usage: tavrine [--parse STRING] [--precision cm|mm|0.1mm|0.01mm|0.001mm|original]\n"
    "               [--force pts|txt] [--overwrite] [--separator NAME] [--threads N] [--quiet]\n"
    "               [--output-dir DIR | --stdout] [--recursive] [--files-from LIST [--null]] FILE...\n"
    "       tavrine --info [--json] [--recursive] [--files-from LIST [--null]] FILE...\n"
    "       tavrine --help | --version\n";

constexpr const char* kHelp =
    "Converts LAS and KVR point cloud files to text, each written beside its\n"
    "input (or into DIR) with the extension .pts, .ptx or .txt. A FILE that is a\n"
    "folder stands for the .las and .kvr files in it, in name order.\n"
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
    "  --threads N        threads converting each file, 1 to 4096 (default: every\n"
    "                     core); more than the cores share them and gain nothing;\n"
    "                     1 converts with one thread\n"
    "  --quiet            no progress bar\n"
    "  -o, --output-dir DIR\n"
    "                     write the outputs into DIR (made when missing); two inputs\n"
    "                     that would give one output name there are refused\n"
    "  --stdout           write the text of the one input file to standard output\n"
    "  --recursive        a folder FILE also stands for the files in its sub-folders,\n"
    "                     whose outputs keep their path below DIR\n"
    "  --files-from LIST  also convert the files LIST names, one per line\n"
    "                     (- : standard input)\n"
    "  -0, --null         the names in LIST end in a NUL byte instead of a line end\n"
    "                     (as find -print0 writes them)\n"
    "  --info             print a summary of each file's header; convert nothing\n"
    "  --json             with --info: one JSON object per file and line\n"
    "  --help             print this help\n"
    "  --version          print the version\n"
    "\n"
    "Each output is written under a temporary name beside it and takes its name\n"
    "only when whole: a failed or interrupted conversion leaves an earlier output\n"
    "as it was.\n"
    "\n"
    "Exit status: 0 when every file converted completely; 1 when a file failed\n"
    "or its points ended early (its output keeps the points read); 2 for a usage\n"
    "error or an output name clash; 128 + the signal number when interrupted (130\n"
    "for Ctrl-C). With --stdout, a reader that goes away ends tavrine at once by\n"
    "the signal SIGPIPE, as it ends other filters.\n";

class NoProgressBar : public ProgressBar {
public:
    void set_range(int64_t, int64_t) override {}
    void set_position(int64_t) override {}
};

struct CommandLine {
    std::string parse_string = "original";
    std::string precision = "original";
    std::string force;
    std::string separator;
    bool overwrite = false;
    unsigned threads = 0;
    bool quiet = false;
    bool info = false;
    bool json = false;
    std::string output_dir;
    bool to_stdout = false;
    bool recursive = false;
    std::string files_from;
    bool null_separated = false;
    std::vector<std::string> files;
    ClosedStandardStreams closed;  // at the start
};

std::vector<std::string> keys_of(const std::map<std::string, double>& table) {
    std::vector<std::string> keys;
    for (const auto& entry : table) keys.push_back(entry.first);
    return keys;
}

constexpr const char* kStandardInput = "standard input";

// What was printed on standard output must have reached it: a full disk or
// a closed descriptor is a failure, not a quiet success.
bool standard_output_written(const CommandLine& command) {
    if (command.closed.output) {
        std::fputs("tavrine: standard output is closed\n", stderr);
        return false;
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("ERROR: cannot write to standard output.\n", stderr);
        return false;
    }
    return true;
}

int print_summaries(const CommandLine& command, const std::vector<InputFile>& files) {
    PathList list;
    for (const InputFile& file : files) list.add(file.path, file.output_name_start, file.found_in_folder);
    bool all_read = true;
    for (int32_t i = 0; i < list.count(); ++i) {
        std::string report;
        all_read = summarize(list, i, report) && all_read;
        std::string text = printable(*list.get_path(i));
        text += '\n';
        for (char c : report) {
            if (c != '\r') text += c;
        }
        if (text.back() != '\n') text += '\n';
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    if (!standard_output_written(command)) return kExitFailed;
    return all_read ? kExitConverted : kExitFailed;
}

int print_json_summaries(const CommandLine& command, const std::vector<InputFile>& files) {
    bool all_read = true;
    for (const InputFile& file : files) {
        bool read = false;
        std::string line = summary_json_line(file.path, file.found_in_folder, read);
        all_read = read && all_read;
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    if (!standard_output_written(command)) return kExitFailed;
    return all_read ? kExitConverted : kExitFailed;
}

int convert(const CommandLine& command, const std::vector<InputFile>& files) {
    ConversionOptions options;
    options.set_parse_string(command.parse_string);
    options.set_precision(precision_values().at(command.precision));
    if (!command.force.empty()) options.set_forced_format(command.force);
    if (!command.separator.empty()) options.set_separator(command.separator);
    options.set_overwrite(command.overwrite);
    options.set_threads(command.threads);
    if (!command.output_dir.empty()) options.set_output_dir(command.output_dir);
    if (command.to_stdout) options.set_output_stream(stdout);

    PathList list;
    for (const InputFile& file : files) list.add(file.path, file.output_name_start, file.found_in_folder);

    TerminalProgressBar terminal_bar(stderr);
    NoProgressBar no_bar;
    const bool draw_bar = !command.quiet && isatty(fileno(stderr));
    TerminalStatusLine status(stderr, draw_bar ? &terminal_bar : nullptr);
    ProgressBar& progress = draw_bar ? static_cast<ProgressBar&>(terminal_bar) : no_bar;

    set_up_run_signals(draw_bar);
    const bool all_converted = run_conversion(options, list, status, progress).all_converted();
    if (draw_bar) terminal_bar.end_line();
    if (command.to_stdout && !standard_output_written(command)) return kExitFailed;
    return all_converted ? kExitConverted : kExitFailed;
}

// Takes the list's entries into `expansion`. False, with the exit status,
// when the list cannot be opened; a list that breaks off, an entry that names
// no file or a folder that cannot be read only clears `all_listed`: the files
// listed are converted, and the run's status says the batch was not whole.
bool add_list(const CommandLine& command, InputExpansion& expansion, bool& all_listed, int& exit_status) {
    const ListSeparator separator = command.null_separated ? ListSeparator::nul : ListSeparator::line;
    if (command.files_from == "-") {
        if (command.closed.input) {
            std::fprintf(stderr, "ERROR: cannot read the list '%s': %s\n", kStandardInput, std::strerror(EBADF));
            all_listed = false;
            return true;
        }
        all_listed = expansion.add_list(stdin, kStandardInput, separator) && all_listed;
        return true;
    }
    std::error_code error;
    // A folder opens like a file, and only its reading fails.
    const int open_error = std::filesystem::is_directory(command.files_from, error) ? EISDIR : 0;
    std::FILE* list = open_error == 0 ? std::fopen(command.files_from.c_str(), "rb") : nullptr;
    if (list == nullptr) {
        std::fprintf(stderr, "tavrine: cannot read the list '%s': %s\n", printable(command.files_from).c_str(),
                     std::strerror(open_error != 0 ? open_error : errno));
        exit_status = kExitUsage;
        return false;
    }
    all_listed = expansion.add_list(list, command.files_from, separator) && all_listed;
    std::fclose(list);
    return true;
}

// The input files the arguments and the list name. False, with the exit
// status, when the list cannot be opened.
bool expand_inputs(const CommandLine& command, std::vector<InputFile>& files, bool& all_listed, int& exit_status) {
    InputExpansion expansion(command.recursive);
    all_listed = true;
    for (const std::string& file : command.files) all_listed = expansion.add(file) && all_listed;
    if (!command.files_from.empty() && !add_list(command, expansion, all_listed, exit_status)) return false;
    files = expansion.files();
    return true;
}

// Refuses, before anything is written, two inputs whose outputs would take
// one name, in the output folder or beside them, and makes the output folder.
bool outputs_usable(const std::string& output_dir, const std::vector<InputFile>& files, int& exit_status) {
    const OutputPlace place = output_dir.empty() ? OutputPlace::beside_inputs : OutputPlace::output_folder;
    if (const auto clash = find_output_clash(files, place)) {
        const std::string folder = output_dir.empty() ? input_folder_shown(clash->first->path) : output_dir;
        std::fprintf(stderr, "tavrine: '%s' and '%s' would have the same output name in '%s'\n",
                     printable(clash->first->path).c_str(), printable(clash->second->path).c_str(),
                     printable(folder).c_str());
        exit_status = kExitUsage;
        return false;
    }
    if (output_dir.empty()) return true;
    std::error_code error;
    std::filesystem::create_directories(output_dir, error);
    if (error) {
        std::fprintf(stderr, "tavrine: cannot make the folder '%s': %s\n", printable(output_dir).c_str(),
                     error.message().c_str());
        exit_status = kExitFailed;
        return false;
    }
    return true;
}

int run(int argc, char** argv, ClosedStandardStreams closed) {
    CommandLine command;
    command.closed = closed;
    CLI::App app("", "tavrine");
    app.set_version_flag("--version", "tavrine 1.0");

    // The help text is written out in full above; the options carry none.
    auto* parse = app.add_option("--parse", command.parse_string);
    auto* precision =
        app.add_option("--precision", command.precision)->check(CLI::IsMember(keys_of(precision_values())));
    auto* force = app.add_option("--force", command.force)->check(CLI::IsMember(forced_format_names()));
    auto* overwrite = app.add_flag("--overwrite", command.overwrite);
    auto* separator = app.add_option("--separator", command.separator)->check(CLI::IsMember(separator_names()));
    auto* threads = app.add_option("--threads", command.threads)->check(CLI::Range(1u, 4096u));
    app.add_flag("--quiet", command.quiet);
    auto* info = app.add_flag("--info", command.info);
    app.add_flag("--json", command.json)->needs(info);
    auto* output_dir = app.add_option("-o,--output-dir", command.output_dir)->check([](const std::string& folder) {
        return folder.empty() ? std::string("the folder name is empty") : std::string();
    });
    auto* to_stdout = app.add_flag("--stdout", command.to_stdout);
    app.add_flag("--recursive", command.recursive);
    auto* files_from = app.add_option("--files-from", command.files_from);
    app.add_flag("-0,--null", command.null_separated)->needs(files_from);
    app.add_option("FILE", command.files);
    to_stdout->excludes(output_dir);
    for (auto* conversion_option : {parse, precision, force, overwrite, separator, threads, output_dir, to_stdout}) {
        info->excludes(conversion_option);
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::printf(kHelp, kUsage);
        return standard_output_written(command) ? kExitConverted : kExitFailed;
    } catch (const CLI::CallForVersion&) {
        std::puts("tavrine 1.0");
        return standard_output_written(command) ? kExitConverted : kExitFailed;
    } catch (const CLI::ParseError& error) {
        std::fprintf(stderr, "tavrine: %s\n%s", error.what(), kUsage);
        return kExitUsage;
    }

    if (command.files.empty() && command.files_from.empty()) {
        std::fprintf(stderr, "tavrine: FILE is required\n%s", kUsage);
        return kExitUsage;
    }

    std::vector<InputFile> files;
    bool all_listed = true;
    int exit_status = kExitConverted;
    if (!expand_inputs(command, files, all_listed, exit_status)) return exit_status;

    int result = kExitConverted;
    if (command.info) {
        result = command.json ? print_json_summaries(command, files) : print_summaries(command, files);
    } else {
        if (command.to_stdout) {
            if (files.size() != 1) {
                std::fprintf(stderr, "tavrine: --stdout needs exactly one input file, not %zu\n%s", files.size(),
                             kUsage);
                return kExitUsage;
            }
            // Nothing would reach the reader: the text would go nowhere.
            if (command.closed.output) return standard_output_written(command) ? kExitConverted : kExitFailed;
            // Whatever the parent set: a filter whose reader has gone ends
            // at its next write, quietly, and does not convert the rest into
            // nothing.
            std::signal(SIGPIPE, SIG_DFL);
        }
        if (!command.to_stdout && !outputs_usable(command.output_dir, files, exit_status)) return exit_status;
        result = convert(command, files);
    }
    return all_listed ? result : kExitFailed;
}

}  // namespace
}  // namespace tavrine

// Each file's failures end that file alone; what is left (memory that runs
// out while the inputs are listed, say) ends the program with one line and
// the status of a failed run, never with an abort.
int main(int argc, char** argv) {
    const tavrine::ClosedStandardStreams closed = tavrine::open_closed_standard_streams();
    tavrine::keep_threads_small();
    try {
        return tavrine::run(argc, argv, closed);
    } catch (const std::bad_alloc&) {
        std::fputs("tavrine: out of memory\n", stderr);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tavrine: %s\n", tavrine::printable(error.what()).c_str());
    }
    tavrine::remove_unfinished_outputs();
    return tavrine::kExitFailed;
}
