#include "tavrine/convert.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/conversion_run.h"
#include "convert/input_expansion.h"
#include "convert/output_clash.h"
#include "convert/parallel_conversion.h"
#include "collected_status.h"
#include "conversion_options_of.h"
#include "las/printable_text.h"
#include "nul_free_path.h"
#include "tavrine/error.h"

namespace tavrine {

namespace {

struct Inputs {
    std::vector<InputFile> files;
    std::vector<std::string> unreadable_folders;
};

Inputs expand(std::span<const std::filesystem::path> paths, bool recursive) {
    InputExpansion expansion(recursive);
    Inputs inputs;
    for (const std::filesystem::path& path : paths) {
        if (!expansion.add(path.string())) inputs.unreadable_folders.push_back(path.string());
    }
    inputs.files = expansion.files();
    return inputs;
}

// As the command line refuses them: before anything is written.
void prepare_output_dir(const ConversionOptions& options, const std::vector<InputFile>& files) {
    const OutputPlace place = options.output_dir ? OutputPlace::output_folder : OutputPlace::beside_inputs;
    if (const auto clash = find_output_clash(files, place)) {
        // Appended piece by piece: GCC 12 takes a one-character literal in
        // front of a string for an overlapping copy and warns.
        std::string message(1, '\'');
        message += printable(clash->first->path);
        message += "' and '";
        message += printable(clash->second->path);
        message += "' would have the same output name in '";
        message += printable(options.output_dir ? *options.output_dir : input_folder_shown(clash->first->path));
        message += '\'';
        throw std::invalid_argument(message);
    }
    if (options.output_dir) std::filesystem::create_directories(*options.output_dir);
}

ConvertOutcome outcome_of(FileOutcome outcome) {
    switch (outcome) {
        case FileOutcome::converted: return ConvertOutcome::converted;
        case FileOutcome::incomplete: return ConvertOutcome::incomplete;
        case FileOutcome::skipped: return ConvertOutcome::skipped;
        case FileOutcome::failed:
        case FileOutcome::cancelled: break;  // thrown as Cancelled before a result is made
    }
    return ConvertOutcome::failed;
}

}  // namespace

std::vector<ConvertResult> convert(std::span<const std::filesystem::path> paths, const ConvertOptions& options,
                                   std::stop_token stop) {
    for (const std::filesystem::path& path : paths) expect_nul_free(path);
    if (options.output_dir) expect_nul_free(*options.output_dir);
    ConversionOptions run = conversion_options_of(options);
    const Inputs inputs = expand(paths, options.recursive);
    prepare_output_dir(run, inputs.files);

    std::vector<ConvertResult> results;
    results.reserve(inputs.files.size() + inputs.unreadable_folders.size());
    CollectedStatus status;
    run.messages = &status;
    std::string chosen_output;
    run.chosen_output = &chosen_output;
    NoProgress progress;
    ParallelWorkspace workspace;
    for (const InputFile& file : inputs.files) {
        if (stop.stop_requested()) throw Cancelled();
        chosen_output.clear();
        const FileOutcome outcome = convert_file_or_report(run, file.path, status, progress, file.output_name(),
                                                           workspace, stop, file.found_in_folder);
        // The run removed the file's unfinished output.
        if (outcome == FileOutcome::cancelled) throw Cancelled();
        ConvertResult& result = results.emplace_back();
        result.input = file.path;
        result.outcome = outcome_of(outcome);
        result.ok = outcome == FileOutcome::converted;
        if (outcome == FileOutcome::converted || outcome == FileOutcome::incomplete) {
            result.output = std::filesystem::path(chosen_output);
        }
        result.messages = status.take();
    }
    for (const std::string& folder : inputs.unreadable_folders) {
        ConvertResult& result = results.emplace_back();
        result.input = folder;
        result.messages = "ERROR: cannot read folder '" + printable(folder) + "'\n";
    }
    return results;
}

}  // namespace tavrine
