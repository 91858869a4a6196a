#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "tavrine/export.h"

namespace tavrine {

// The command line's conversion options, under its names and with its values.
struct ConvertOptions {
    // The columns of every line, one symbol each; "original": as the file records it.
    std::string parse = "original";
    // "cm", "mm", "0.1mm", "0.01mm", "0.001mm", or "original": the file's own scale factors.
    std::string precision = "original";
    // "pts" or "txt"; none: the form the file records.
    std::optional<std::string> force{};
    // Every output goes there (made when missing) under the name it would
    // have beside its input; none: beside the input.
    std::optional<std::filesystem::path> output_dir{};
    // Replace output files that exist; without it such a file stays as it is.
    bool overwrite = false;
    // "comma", "tab", "dot", "period", "colon", "semicolon", "hyphen", "minus"
    // or "space"; none: a space.
    std::optional<std::string> separator{};
    // Threads converting each file, up to 4096; 0: every core. The output is
    // the same byte for byte whatever the count.
    unsigned threads = 0;
    // A folder input also stands for the files of its sub-folders.
    bool recursive = false;
};

// How a file ended, as the programs count it in their closing line.
enum class ConvertOutcome {
    converted,   // every point is in the output
    incomplete,  // the points ended early: the output holds those read
    failed,
    skipped,     // an output of its name existed and `overwrite` was off: it stays as it was
};

// What became of one input file.
struct ConvertResult {
    std::filesystem::path input;
    // The file written; none when the file failed. Set with `ok` false when
    // the file's points ended early: the output holds the points read. (A
    // parse string the writer refuses fails the file, yet leaves its header
    // lines in a new output, as the command line does.)
    std::optional<std::filesystem::path> output;
    bool ok = false;  // every point is in the output
    // The lines the command line prints for the file, each ending in '\n':
    // the reader's and writer's own ("ERROR: cannot open file 'a.las'",
    // "WARNING: end-of-file after 10 of 1000 points") and the status lines
    // ("ERROR: cannot open file.", "WARNING: file exists, enable
    // overwrite."); none go to standard error. Empty when it converted
    // without a word.
    std::string messages;
    ConvertOutcome outcome = ConvertOutcome::failed;  // `ok` is outcome == converted
};

// Converts the files as `tavrine` with the same options does, into the same
// bytes, and answers one result per file in order. A folder stands for its
// .las and .kvr files, in name order; a file named twice is converted once.
// A folder that cannot be read gives a failed result of its own after the
// others, its line on standard error.
//
// Throws std::invalid_argument, with the command line's message, for an
// option value it refuses ("--precision: km not in {...}") and for two
// inputs that would have one output name in the output folder, and for an
// input or output folder whose path holds a NUL byte, before anything is
// converted; std::filesystem::filesystem_error when the output
// folder cannot be made. A file's own failure never throws: its result says it.
//
// A stop requested through `stop`, from any thread, ends the file in
// progress within a few thousand points and removes its unfinished output;
// convert then throws Cancelled. The outputs of the files before it stay
// (their names are the ones the command line gives), the files after it are
// not converted.
TAVRINE_API std::vector<ConvertResult> convert(std::span<const std::filesystem::path> inputs,
                                               const ConvertOptions& options = {}, std::stop_token stop = {});

}  // namespace tavrine
