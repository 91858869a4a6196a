// The command-line front end: the dialog's options as flags, one run over the
// files given, the run's status texts and the reader's and writer's messages
// on standard error.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/help_text.h"
#ifdef TAVRINE_HAVE_PREVIEW
#include "cli/preview_command.h"
#endif
#include "cli/summary_json.h"
#include "cli/terminal_observer.h"
#include "cli/terminal_progress_bar.h"
#include "tavrine/convert.h"
#include "tavrine/header_summary.h"
#include "tavrine/input_list.h"
#include "tavrine/option_values.h"
#include "tavrine/paths.h"
#include "tavrine/point_index.h"
#include "tavrine/printable_text.h"
#include "tavrine/app/program.h"
#include "tavrine/selection.h"
#include "tavrine/version.h"

namespace tavrine {
namespace {

constexpr int kExitConverted = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

struct CommandLine {
    std::string parse_string = "original";
    std::string precision = "original";
    std::string force;
    std::string separator;
    std::string line_end;
    bool stored_values = false;
    std::string output;
    bool overwrite = false;
    unsigned threads = 0;
    bool quiet = false;
    bool info = false;
    bool json = false;
    bool index = false;
    std::string output_dir;
    bool to_stdout = false;
    bool recursive = false;
    std::string files_from;
    bool null_separated = false;
    std::vector<std::string> files;
    program::ClosedStandardStreams closed;  // at the start
    std::string values_of;  // --values: an option whose values to list
    std::string preview;       // --preview: the PNG file to write
    std::string preview_size;  // --preview-size WIDTHxHEIGHT
    // The selection options given, by name without dashes, in order.
    std::vector<std::pair<std::string, std::string>> selection;
    std::vector<std::string> areas;
    std::string to_crs;
    std::string from_crs;
};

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

int print_summaries(const CommandLine& command, const InputList& files) {
    bool all_read = true;
    for (size_t i = 0; i < files.size(); ++i) {
        std::string report;
        all_read = summarize(files, i, report) && all_read;
        std::string text = printable_text(files.path(i));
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

int print_json_summaries(const CommandLine& command, const InputList& files) {
    bool all_read = true;
    for (size_t i = 0; i < files.size(); ++i) {
        bool read = false;
        std::string line = summary_json_line(files.path(i), files.found_in_folder(i), read);
        all_read = read && all_read;
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    if (!standard_output_written(command)) return kExitFailed;
    return all_read ? kExitConverted : kExitFailed;
}

// Writes each file's index; a file that fails says why and the others go on.
int write_indexes(const InputList& files) {
    bool all_written = true;
    for (size_t i = 0; i < files.size(); ++i) {
        try {
            write_index(path_from_name(files.path(i)));
        } catch (const std::exception& failure) {
            std::string text = failure.what();
            if (text.rfind("ERROR: ", 0) != 0) text = "ERROR: " + text;
            std::fprintf(stderr, "%s\n", printable_text(text).c_str());
            all_written = false;
        }
    }
    return all_written ? kExitConverted : kExitFailed;
}

ConvertOptions convert_options_of(const CommandLine& command) {
    ConvertOptions options;
    options.parse = command.parse_string;
    options.precision = command.precision;
    if (!command.force.empty()) options.force = command.force;
    if (!command.separator.empty()) options.separator = command.separator;
    if (!command.line_end.empty()) options.line_end = command.line_end;
    options.stored_values = command.stored_values;
    if (!command.output.empty()) options.output = path_from_name(command.output);
    options.overwrite = command.overwrite;
    options.threads = command.threads;
    if (!command.output_dir.empty()) options.output_dir = path_from_name(command.output_dir);
    if (command.to_stdout) options.output_stream = stdout;
    for (const auto& [option, text] : command.selection) options.selection.set(option, text);
    for (const std::string& area : command.areas) options.selection.set("area", area);
    if (!command.to_crs.empty()) options.to_crs = command.to_crs;
    if (!command.from_crs.empty()) options.from_crs = command.from_crs;
    return options;
}

int convert(const CommandLine& command, const InputList& files, const ConvertOptions& options) {
    TerminalProgressBar terminal_bar(stderr);
    const bool draw_bar = !command.quiet && program::is_terminal(stderr);
    TerminalObserver observer(stderr, draw_bar ? &terminal_bar : nullptr, command.quiet);

    program::remove_outputs_on_interruption(draw_bar);
    const bool all_converted = tavrine::convert(files, options, &observer).summary.all_converted();
    if (draw_bar) terminal_bar.end_line();
    if (!all_converted) observer.print_held_line();
    if (command.to_stdout && !standard_output_written(command)) return kExitFailed;
    return all_converted ? kExitConverted : kExitFailed;
}

// Takes the list's entries into `finder`. False, with the exit status, when
// the list cannot be opened; a list that breaks off, an entry that names no
// file or a folder that cannot be read only clears `all_listed`: the files
// listed are converted, and the run's status says the batch was not whole.
bool add_list(const CommandLine& command, InputFinder& finder, bool& all_listed, int& exit_status) {
    if (command.files_from == "-") {
        if (command.closed.input) {
            std::fprintf(stderr, "ERROR: cannot read the list '%s': %s\n", kStandardInput, std::strerror(EBADF));
            all_listed = false;
            return true;
        }
        all_listed = finder.add_list(stdin, kStandardInput, command.null_separated) && all_listed;
        return true;
    }
    // A console named as the list would wait for its keyboard.
    if (const std::string refusal = name_refusal(command.files_from); !refusal.empty()) {
        std::fprintf(stderr, "tavrine: cannot read the list '%s': %s\n", printable_text(command.files_from).c_str(),
                     printable_text(refusal).c_str());
        exit_status = kExitUsage;
        return false;
    }
    std::error_code error;
    const std::filesystem::path list_path = path_from_name(command.files_from);
    // A folder opens like a file, and only its reading fails.
    const int open_error = std::filesystem::is_directory(list_path, error) ? EISDIR : 0;
    std::FILE* list = open_error == 0 ? open_file(list_path, "rb") : nullptr;
    if (list == nullptr) {
        std::fprintf(stderr, "tavrine: cannot read the list '%s': %s\n", printable_text(command.files_from).c_str(),
                     std::strerror(open_error != 0 ? open_error : errno));
        exit_status = kExitUsage;
        return false;
    }
    all_listed = finder.add_list(list, command.files_from, command.null_separated) && all_listed;
    std::fclose(list);
    return true;
}

// The input files the arguments and the list name. False, with the exit
// status, when the list cannot be opened.
bool expand_inputs(const CommandLine& command, InputList& files, bool& all_listed, int& exit_status) {
    InputFinder finder(files, command.recursive);
    all_listed = true;
    for (const std::string& file : command.files) all_listed = finder.add(file) && all_listed;
    if (!command.files_from.empty() && !add_list(command, finder, all_listed, exit_status)) return false;
    return true;
}

// Refuses, before anything is written, two inputs whose outputs would take
// one name, in the output folder or beside them, and makes the output folder.
bool outputs_usable(const CommandLine& command, const InputList& files, const ConvertOptions& options,
                    int& exit_status) {
    if (const std::optional<std::string> clash = output_name_clash(files, options)) {
        std::fprintf(stderr, "tavrine: %s\n", clash->c_str());
        exit_status = kExitUsage;
        return false;
    }
    if (command.output_dir.empty()) return true;
    if (const std::string refusal = name_refusal(command.output_dir); !refusal.empty()) {
        std::fprintf(stderr, "tavrine: cannot make the folder '%s': %s\n", printable_text(command.output_dir).c_str(),
                     printable_text(refusal).c_str());
        exit_status = kExitFailed;
        return false;
    }
    const std::error_code error = make_folders(path_from_name(command.output_dir));
    if (error) {
        std::fprintf(stderr, "tavrine: cannot make the folder '%s': %s\n", printable_text(command.output_dir).c_str(),
                     error.message().c_str());
        exit_status = kExitFailed;
        return false;
    }
    return true;
}

// A check of CLI11's in the library's words, which the library's own
// conversion gives for the same value: "km not in {...}".
CLI::Validator refused_unless_taken_by(std::string option) {
    return CLI::Validator(
        [option](const std::string& value) { return option_value_refusal(option, value).value_or(std::string()); },
        "");
}

// The thread count is read as CLI11 reads the number itself, so that every
// text it would not take is refused here, in the library's words.
CLI::Validator thread_count() {
    return CLI::Validator(
        [](const std::string& value) {
            unsigned count = 0;
            const bool number = CLI::detail::lexical_cast(value, count);
            return number && count >= 1 && count <= kMostThreads ? std::string() : threads_refusal(value);
        },
        "");
}

int run(const std::vector<std::string>& arguments, program::ClosedStandardStreams closed) {
    CommandLine command;
    command.closed = closed;
    CLI::App app("", "tavrine");
    // A FILE such as /data/a.las is a name on every system, never an option.
    app.allow_windows_style_options(false);
    const std::string version = std::string("tavrine ") + tavrine::version();
    app.set_version_flag("--version", version);
    const std::string usage = usage_text();

    // The help text is written out in full elsewhere; the options carry none.
    auto* parse = app.add_option("--parse", command.parse_string);
    auto* precision = app.add_option("--precision", command.precision)->check(refused_unless_taken_by("precision"));
    auto* force = app.add_option("--force", command.force)->check(refused_unless_taken_by("force"));
    auto* overwrite = app.add_flag("--overwrite", command.overwrite);
    auto* separator = app.add_option("--separator", command.separator)->check(refused_unless_taken_by("separator"));
    auto* line_end = app.add_option("--line-end", command.line_end)->check(refused_unless_taken_by("line-end"));
    auto* stored_values = app.add_flag("--stored-values", command.stored_values);
    auto* output = app.add_option("--output", command.output)->check([](const std::string& file) {
        return file.empty() ? std::string("the file name is empty") : std::string();
    });
    auto* threads = app.add_option("--threads", command.threads)->check(thread_count());
    app.add_flag("--quiet", command.quiet);
    auto* info = app.add_flag("--info", command.info);
    auto* index = app.add_flag("--index", command.index);
    app.add_flag("--json", command.json)->needs(info);
    auto* output_dir = app.add_option("-o,--output-dir", command.output_dir)->check([](const std::string& folder) {
        return folder.empty() ? std::string("the folder name is empty") : std::string();
    });
    auto* to_stdout = app.add_flag("--stdout", command.to_stdout);
    app.add_flag("--recursive", command.recursive);
    auto* files_from = app.add_option("--files-from", command.files_from);
    app.add_flag("-0,--null", command.null_separated)->needs(files_from);
    // For the shell's completion and the manual page's check: not a user's
    // option, so the help leaves it out.
    app.add_option("--values", command.values_of)->group("");
    // One of each, but areas: a point in any of them is kept. Each text is
    // stored as given; the library reads it once the parse is through.
    std::vector<CLI::Option*> selecting;
    command.selection.reserve(Selection::options().size());
    for (const std::string_view name : Selection::options()) {
        const std::string option(name);
        const std::string flag = "--" + option;
        if (option == "area") {
            selecting.push_back(
                app.add_option(flag, command.areas)->allow_extra_args(false)->check(refused_unless_taken_by(option)));
            continue;
        }
        std::string& text = command.selection.emplace_back(option, std::string()).second;
        selecting.push_back(app.add_option(flag, text)->check(refused_unless_taken_by(option)));
    }
    auto* to_crs = app.add_option("--to-crs", command.to_crs)->check(refused_unless_taken_by("to-crs"));
    auto* from_crs =
        app.add_option("--from-crs", command.from_crs)->check(refused_unless_taken_by("from-crs"))->needs(to_crs);
    app.add_option("FILE", command.files);
#ifdef TAVRINE_HAVE_PREVIEW
    auto* preview = app.add_option("--preview", command.preview)->check([](const std::string& file) {
        return file.empty() ? std::string("the file name is empty") : std::string();
    });
    app.add_option("--preview-size", command.preview_size)
        ->check([](const std::string& size) { return preview_size_refusal(size); })
        ->needs(preview);
    // A picture of one file converts nothing; it replaces an earlier picture
    // only when asked, as a conversion its output.
    for (auto* other : {parse, precision, force, separator, line_end, stored_values, output, threads, output_dir,
                        to_stdout, info, files_from, to_crs, from_crs, index}) {
        preview->excludes(other);
    }
#else
    // Known all the same, so that a picture asked of this build is refused for
    // what it is and not as an option never heard of.
    auto* preview = app.add_option("--preview", command.preview)->group("");
    auto* preview_size = app.add_option("--preview-size", command.preview_size)->group("");
#endif
    to_stdout->excludes(output_dir);
    output->excludes(output_dir);
    output->excludes(to_stdout);
    for (auto* conversion_option : {parse, precision, force, overwrite, separator, line_end, stored_values, output,
                                    threads, output_dir, to_stdout, to_crs, from_crs}) {
        info->excludes(conversion_option);
    }
    for (auto* conversion_option : {parse, precision, force, overwrite, separator, line_end, stored_values, output,
                                    threads, output_dir, to_stdout, to_crs, from_crs, info}) {
        index->excludes(conversion_option);
    }
    for (auto* selection_option : selecting) {
        info->excludes(selection_option);
        index->excludes(selection_option);
#ifdef TAVRINE_HAVE_PREVIEW
        preview->excludes(selection_option);
#endif
    }

    std::vector<const char*> words;
    for (const std::string& argument : arguments) words.push_back(argument.c_str());
    try {
        app.parse(static_cast<int>(words.size()), words.data());
    } catch (const CLI::CallForHelp&) {
        const std::string help = help_text();
        std::fwrite(help.data(), 1, help.size(), stdout);
        return standard_output_written(command) ? kExitConverted : kExitFailed;
    } catch (const CLI::CallForVersion&) {
        std::puts(version.c_str());
        return standard_output_written(command) ? kExitConverted : kExitFailed;
    } catch (const CLI::ParseError& error) {
        std::fprintf(stderr, "tavrine: %s\n%s", error.what(), usage.c_str());
        return kExitUsage;
    }

    // Only those given set a test: an empty text is a value to refuse.
    std::erase_if(command.selection, [&](const std::pair<std::string, std::string>& entry) {
        return app.get_option("--" + entry.first)->count() == 0;
    });

#ifndef TAVRINE_HAVE_PREVIEW
    if (preview->count() > 0 || preview_size->count() > 0) {
        std::fprintf(stderr, "tavrine: this build of tavrine has no --preview: it was built without libpng\n");
        return kExitUsage;
    }
#endif
    if (!command.values_of.empty()) {
        const std::optional<std::string> values = option_values_text(command.values_of);
        if (!values) {
            std::fprintf(stderr, "tavrine: %s\n%s", option_values_refusal(command.values_of).c_str(), usage.c_str());
            return kExitUsage;
        }
        std::fwrite(values->data(), 1, values->size(), stdout);
        return standard_output_written(command) ? kExitConverted : kExitFailed;
    }
    if (command.files.empty() && command.files_from.empty()) {
        std::fprintf(stderr, "tavrine: FILE is required\n%s", usage.c_str());
        return kExitUsage;
    }
    if (!command.to_crs.empty() && command.parse_string.find_first_of("XYZ") != std::string::npos) {
        std::fprintf(stderr,
                     "tavrine: --to-crs: the parse string's X, Y and Z are the stored integers, which no other "
                     "coordinate system has\n%s",
                     usage.c_str());
        return kExitUsage;
    }

#ifdef TAVRINE_HAVE_PREVIEW
    if (!command.preview.empty()) {
        if (command.files.size() != 1) {
            std::fprintf(stderr, "tavrine: --preview needs exactly one input file, not %zu\n%s", command.files.size(),
                         usage.c_str());
            return kExitUsage;
        }
        PreviewSize size;
        if (!command.preview_size.empty()) preview_size_refusal(command.preview_size, &size);
        // The picture is an output like any other: an interruption, or a
        // write beyond the file size limit, leaves no part of it behind.
        program::remove_outputs_on_interruption(false);
        return write_preview(command.files.front(), command.preview, size, command.overwrite);
    }
#endif

    // Standard input can be read once; the list may be what takes it.
    const auto standard_inputs =
        std::count(command.files.begin(), command.files.end(), std::string(kStandardInputPath)) +
        (command.files_from == kStandardInputPath ? 1 : 0);
    if (standard_inputs > 1) {
        std::fprintf(stderr, "tavrine: - (standard input) can be read only once\n%s", usage.c_str());
        return kExitUsage;
    }

    InputList files;
    bool all_listed = true;
    int exit_status = kExitConverted;
    if (!expand_inputs(command, files, all_listed, exit_status)) return exit_status;

    int result = kExitConverted;
    if (command.index) {
        result = write_indexes(files);
    } else if (command.info) {
        result = command.json ? print_json_summaries(command, files) : print_summaries(command, files);
    } else {
        if (command.to_stdout) {
            if (files.size() != 1) {
                std::fprintf(stderr, "tavrine: --stdout needs exactly one input file, not %zu\n%s", files.size(),
                             usage.c_str());
                return kExitUsage;
            }
            // Nothing would reach the reader: the text would go nowhere.
            if (command.closed.output) return standard_output_written(command) ? kExitConverted : kExitFailed;
            // Whatever the parent set: a filter whose reader has gone ends
            // at its next write, quietly, and does not convert the rest into
            // nothing.
            program::end_quietly_on_broken_pipe();
        }
        const ConvertOptions options = convert_options_of(command);
        if (const std::optional<std::string> refusal = inputs_refusal(files, options)) {
            std::fprintf(stderr, "tavrine: %s\n%s", refusal->c_str(), usage.c_str());
            return kExitUsage;
        }
        if (!outputs_usable(command, files, options, exit_status)) return exit_status;
        result = convert(command, files, options);
    }
    return all_listed ? result : kExitFailed;
}

}  // namespace
}  // namespace tavrine

// Each file's failures end that file alone; what is left (memory that runs
// out while the inputs are listed, say) ends the program with one line and
// the status of a failed run, never with an abort.
int main(int argc, char** argv) {
    const tavrine::program::ClosedStandardStreams closed = tavrine::program::open_closed_standard_streams();
    tavrine::program::use_standard_streams_as_bytes();
    tavrine::program::keep_threads_small();
    try {
        return tavrine::run(tavrine::program::arguments(argc, argv), closed);
    } catch (const std::bad_alloc&) {
        std::fputs("tavrine: out of memory\n", stderr);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tavrine: %s\n", tavrine::printable_text(error.what()).c_str());
    }
    tavrine::program::remove_unfinished_outputs();
    return tavrine::kExitFailed;
}
