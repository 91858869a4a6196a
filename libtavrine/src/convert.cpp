/*
 * Runs conversions for library callers. One convert takes a finished input list, refuses bad
 * combinations before it creates anything, then makes the output folder and starts the run with a
 * bridge that carries messages and results back. The other takes plain paths, expands them into
 * such a list, calls the first and turns its report into a vector of results. The two refusal
 * checks return their message as a value, so they can also be asked without converting.
 */
#include "tavrine/convert.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "conversion_options_of.h"
#include "convert/conversion_run.h"
#include "convert/input_expansion.h"
#include "convert/output_clash.h"
#include "convert/path_list.h"
#include "engine_path.h"
#include "input_list_access.h"
#include "las/byte_stream_in_file.h"
#include "las/printable.h"
#include "nul_free_path.h"
#include "observer_bridge.h"
#include "tavrine/error.h"
#include "tavrine/paths.h"

namespace tavrine {

namespace {

// Rebuilds the engine's file records from a path list, in list order, so that the clash search can
// work on them.
std::vector<InputFile> input_files_of(const PathList& paths) {
    std::vector<InputFile> files;
    files.reserve(static_cast<size_t>(paths.count()));
    for (int32_t i = 0; i < paths.count(); ++i) {
        const std::string_view path = paths.get_path(i).value_or(std::string_view());
        const std::string_view kept = paths.get_output_name(i).value_or(path);
        // The second value is where the output name starts within the path, which requires the
        // kept part to be the path's tail. For "in/a/b.las" with "a/b.las" kept it is 10 - 7 = 3;
        // without an output name the whole path is kept and it is 0.
        files.push_back({std::string(path), path.size() - kept.size(), paths.found_in_folder(i)});
    }
    return files;
}

ConvertSummary summary_of(const RunSummary& run) {
    return {.files = static_cast<size_t>(run.files),
            .converted = static_cast<size_t>(run.converted),
            .incomplete = static_cast<size_t>(run.incomplete),
            .failed = static_cast<size_t>(run.failed),
            .skipped = static_cast<size_t>(run.skipped),
            .cancelled = run.cancelled,
            .seconds = run.seconds,
            .points_read = static_cast<uint64_t>(run.points_read),
            .points_kept = static_cast<uint64_t>(run.points_kept)};
}

}  // namespace

// The engine reads this path as standard input.
static_assert(kStandardInputPath == kStandardInputName);

// Returns the first objection, or nullopt when the inputs suit the options. An empty list is
// refused too once a single output is named, since the count must be exactly one.
std::optional<std::string> inputs_refusal(const InputList& inputs, const ConvertOptions& options) {
    if (options.output && inputs.size() != 1) {
        return "--output needs exactly one input file, not " + std::to_string(inputs.size());
    }
    // One stream holds the text of one file; several would run together in it.
    if (options.output_stream != nullptr && inputs.size() != 1) {
        return "--stdout needs exactly one input file, not " + std::to_string(inputs.size());
    }
    for (size_t i = 0; i < inputs.size(); ++i) {
        // An output folder alone does not satisfy this: standard input needs either a stream or a
        // full file name.
        if (inputs.path(i) == kStandardInputPath && !options.output && options.output_stream == nullptr) {
            return "- (standard input) needs --stdout or --output FILE";
        }
    }
    return std::nullopt;
}

std::optional<std::string> output_name_clash(const InputList& inputs, const ConvertOptions& options) {
    // With a stream no output files are named, so there is nothing to clash.
    if (options.output_stream != nullptr) return std::nullopt;
    const std::vector<InputFile> files = input_files_of(InputListAccess::paths(inputs));
    const OutputPlace place = options.output_dir ? OutputPlace::output_folder : OutputPlace::beside_inputs;
    const auto clash = find_output_clash(files, place);
    if (!clash) return std::nullopt;
    // Appended piece by piece: GCC 12 takes a one-character literal in
    // front of a string for an overlapping copy and warns.
    std::string message(1, '\'');
    message += printable(clash->first->path);
    message += "' and '";
    message += printable(clash->second->path);
    message += "' would have the same output name in '";
    // The folder shown is the one the output would land in: the output folder if given, otherwise
    // that of the first clashing input.
    message += printable(options.output_dir ? engine_path(*options.output_dir) : input_folder_shown(clash->first->path));
    message += '\'';
    return message;
}

// The order of checks matters: options, then inputs, then name clashes, and only then the output
// folder, so a refused call leaves no new folder behind.
ConvertReport convert(const InputList& inputs, const ConvertOptions& options, ConvertObserver* observer,
                      std::stop_token stop) {
    ConversionOptions run = conversion_options_of(options);
    if (const std::optional<std::string> refusal = inputs_refusal(inputs, options)) {
        throw std::invalid_argument(*refusal);
    }
    // As the command line refuses them: before anything is written.
    if (const std::optional<std::string> clash = output_name_clash(inputs, options)) {
        throw std::invalid_argument(*clash);
    }
    // Skipped when the text goes to a stream, as the folder would stay empty.
    if (options.output_dir && options.output_stream == nullptr) {
        // The name is judged before make_folders gets it, so a refused name never reaches the file
        // system through this call.
        if (const std::string refusal = name_refusal(engine_path(*options.output_dir)); !refusal.empty()) {
            throw std::filesystem::filesystem_error(refusal, *options.output_dir,
                                                    std::make_error_code(std::errc::invalid_argument));
        }
        if (const std::error_code error = make_folders(*options.output_dir)) {
            throw std::filesystem::filesystem_error("cannot create directories", *options.output_dir, error);
        }
    }

    // The caller's stop, or the observer's failure, ends the run.
    std::stop_source halt;
    // If stop was already requested, the callback runs right here and the run starts with halt
    // set. It refers to halt, which is declared first and therefore outlives it.
    const std::stop_callback forward(stop, [&halt] { halt.request_stop(); });
    ObserverBridge bridge(observer, halt);
    run.messages = &bridge;
    // The run walks a list of its own: the caller's stays as it is.
    PathList list = InputListAccess::paths(inputs);
    const RunSummary summary = run_conversion(run, list, bridge, bridge, halt.get_token(), &bridge);
    // Must come before the results are taken: an observer's failure reaches the caller as its
    // exception, not as a report that looks merely cancelled.
    bridge.rethrow_if_failed();
    return {bridge.take_results(), summary_of(summary)};
}

// Expands folders itself and has no observer. The limits on inputs apply to the expanded list, so
// one folder holding three files is refused when a single output file is named.
std::vector<ConvertResult> convert(std::span<const std::filesystem::path> paths, const ConvertOptions& options,
                                   std::stop_token stop) {
    for (const std::filesystem::path& path : paths) expect_nul_free(path);
    if (options.output_dir) expect_nul_free(*options.output_dir);
    conversion_options_of(options);  // a refused value says so before any folder is read

    InputList list;
    std::vector<std::filesystem::path> unreadable_folders;
    {
        InputFinder finder(list, options.recursive);
        for (const std::filesystem::path& path : paths) {
            // A folder that cannot be read does not stop the others; it is remembered and reported
            // after the run.
            if (!finder.add(engine_path(path))) unreadable_folders.push_back(path);
        }
    }
    ConvertReport report = convert(list, options, nullptr, std::move(stop));
    // The run removed the file's unfinished output.
    if (report.summary.cancelled) throw Cancelled();

    std::vector<ConvertResult> results = std::move(report.files);
    // These entries follow all converted files, whatever place the folder had among the arguments.
    // Only the input and the message are filled in; the rest keeps its defaults.
    for (const std::filesystem::path& folder : unreadable_folders) {
        ConvertResult& result = results.emplace_back();
        result.input = folder;
        result.messages = "ERROR: cannot read folder '" + printable(engine_path(folder)) + "'\n";
    }
    return results;
}

}  // namespace tavrine
