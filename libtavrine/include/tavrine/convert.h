#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "tavrine/export.h"
#include "tavrine/input_list.h"
#include "tavrine/selection.h"

namespace tavrine {

// The command line's conversion options, under its names and with its values.
struct ConvertOptions {
    // The columns of every line, one symbol each; "original": as the file records it.
    std::string parse = "original";
    // "cm", "mm", "0.1mm", "0.01mm", "0.001mm", or "original": the file's own scale factors.
    std::string precision = "original";
    // "pts", "txt" or "csv" (plain text after a line of column names, a
    // comma between columns unless `separator` says otherwise, classes and
    // returns as stored); none: the form the file records.
    std::optional<std::string> force{};
    // Every output goes there (made when missing) under the name it would
    // have beside its input; none: beside the input.
    std::optional<std::filesystem::path> output_dir{};
    // Replace output files that exist; without it such a file stays as it is.
    bool overwrite = false;
    // "comma", "tab", "dot", "period", "colon", "semicolon", "hyphen", "minus"
    // or "space", or one printable character a number cannot hold (not a
    // digit, '+', '-', '.', 'e', 'E') other than '"'; none: a space (CSV: a
    // comma). "dot", "period", "hyphen" and "minus" warn once per run.
    std::optional<std::string> separator{};
    // "crlf" or "lf", for every line of every form; none: CR LF.
    std::optional<std::string> line_end{};
    // Formats 6-10: the classes (0-255) and returns (0-15) the points store,
    // instead of the folded values, in the columns c, r and n. CSV prints
    // them anyway; formats 0-5 are unchanged by it.
    bool stored_values = false;
    // The output of the one input goes to this file, in the form it would
    // have without it, under the same rules as every output (an existing
    // file stays without `overwrite`; never the input). Only with exactly
    // one input, and neither `output_dir` nor `output_stream`.
    std::optional<std::filesystem::path> output{};
    // Threads converting each file, up to 4096; 0: every CPU this process may
    // run on (its affinity mask, bounded by a CPU quota). The output is
    // the same byte for byte whatever the count.
    unsigned threads = 0;
    // A folder input also stands for the files of its sub-folders.
    bool recursive = false;
    // Set: x and y (and z, where both systems have a vertical part) are
    // written in this coordinate system (EPSG:4326, WKT, PROJJSON ...), easting
    // or longitude first, with 5 more decimals for degrees from metres or
    // feet (5 fewer the other way). The raw X, Y and Z cannot be written so.
    std::optional<std::string> to_crs{};
    // The system the points are in, for a file that states none; it
    // overrides the file's own with a warning.
    std::optional<std::string> from_crs{};
    // The points each file keeps; empty: all of them. With a selection, a
    // file whose output would be PTX fails (force "pts" or "txt"), a PTS
    // count line states the points kept, and the closing line and the
    // summary say how many were kept of those read.
    Selection selection{};
    // Borrowed, open for the whole conversion. Set: the text of its one
    // input goes there, in the form its file would have (the command line's
    // --stdout), and no output file is named, checked or made. Other than
    // one input is refused, as --stdout refuses it.
    std::FILE* output_stream = nullptr;
};

// How a file ended, as the programs count it in their closing line.
enum class ConvertOutcome {
    converted,   // every point is in the output
    incomplete,  // the points ended early: the output holds those read
    failed,
    skipped,     // an output of its name existed and `overwrite` was off: it stays as it was
    cancelled,   // stopped on request; its unfinished output was removed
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

// What a conversion made of its files: the counts of its closing line.
struct ConvertSummary {
    size_t files = 0;  // the inputs
    size_t converted = 0;
    size_t incomplete = 0;
    size_t failed = 0;
    size_t skipped = 0;
    bool cancelled = false;  // stopped on request: the files after the one in progress were not begun
    double seconds = 0.0;    // from the start to the last file's end
    // With a selection: the points the outputs hold, of those read.
    uint64_t points_read = 0;
    uint64_t points_kept = 0;

    // True also for no input at all: nothing went wrong.
    bool all_converted() const { return !cancelled && converted == files; }
};

struct ConvertReport {
    // One per file the conversion began, in order: a cancelled one last.
    std::vector<ConvertResult> files;
    ConvertSummary summary;
};

// Hears what a conversion has to say as it goes, on the thread that called
// convert, exactly as the command line says it. Each call is over quickly
// or it holds the conversion up; what one throws ends the conversion (its
// unfinished output removed) and comes out of convert.
class ConvertObserver {
public:
    virtual ~ConvertObserver() = default;
    // A status line, as the command line prints it on standard error and a
    // dialog shows it: "unzipping 'a.las' ...", "ERROR: cannot open file.",
    // and last the closing line ("took 0.4 secs.", or the counts first
    // when not every file converted). An empty text clears a dialog's
    // line; a terminal prints nothing for it.
    virtual void status(std::string_view /*text*/) {}
    // A line the reader or the writer says about the file in progress, as
    // the command line prints it ("WARNING: end-of-file after 10 of 1000
    // points"), without line end.
    virtual void message(std::string_view /*line*/) {}
    // File `index` (from 0) of the `count` inputs begins.
    virtual void file_started(size_t /*index*/, size_t /*count*/) {}
    // `done` of the `total` points its header claims are written: as the
    // file starts (0), every 0.5 % of its points and at its end.
    virtual void progress(uint64_t /*done*/, uint64_t /*total*/) {}
    // The conversion is done with file `index`: its result, as
    // ConvertReport::files will hold it.
    virtual void file_finished(size_t /*index*/, const ConvertResult& /*result*/) {}
};

// The input path that stands for standard input (read once, as a pipe is).
inline constexpr std::string_view kStandardInputPath = "-";

// Why the inputs cannot go with the options, as the command line refuses
// them before converting anything: "--output needs exactly one input file,
// not 2", "--stdout needs exactly one input file, not 2" (an output
// stream), "- (standard input) needs --stdout or --output FILE". None when
// they can. (A list holds a path once: the command line counts a second
// "-" itself.)
TAVRINE_API std::optional<std::string> inputs_refusal(const InputList& inputs, const ConvertOptions& options);

// The first two inputs whose outputs would take one name, as the command
// line refuses them before converting anything: "'x/a.las' and 'y/a.las'
// would have the same output name in 'out'" (in the output folder, or
// beside them in one folder however it is spelled; the extension each file
// would get does not count). None when every output has its own name, and
// always with an output stream.
TAVRINE_API std::optional<std::string> output_name_clash(const InputList& inputs, const ConvertOptions& options);

// Converts the inputs in order, as the command line does, into the same
// bytes: the status lines, messages, outcomes and closing line are the
// command line's, told to `observer` (may be null) as they come. Throws,
// before anything is converted: std::invalid_argument
// for an option value it refuses, for inputs the options do not take
// (inputs_refusal) and for an output name clash (output_name_clash), std::filesystem::filesystem_error when the output
// folder cannot be made. A file's own failure never throws.
//
// A stop requested through `stop` ends the file in progress within a few
// thousand points, removes its unfinished output and converts no more: the
// report says so (summary.cancelled, that file's outcome cancelled), and
// the closing line is "run cancelled after N of M files.".
TAVRINE_API ConvertReport convert(const InputList& inputs, const ConvertOptions& options,
                                  ConvertObserver* observer = nullptr, std::stop_token stop = {});

// Converts the files as `tavrine` with the same options does, into the same
// bytes, and answers one result per file in order. A folder stands for its
// .las and .kvr files, in name order; a file named twice is converted once.
// A folder that cannot be read gives a failed result of its own after the
// others, its line on standard error.
//
// Throws std::invalid_argument, with the command line's message, for an
// option value it refuses ("--precision: km not in {...}"), for two
// inputs that would have one output name in the output folder, for an
// output stream with other than one input file, and for an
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
