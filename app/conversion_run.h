#pragma once

#include <stop_token>
#include <string_view>

#include "app/conversion_options.h"
#include "app/parallel_conversion.h"
#include "app/path_list.h"
#include "app/status_line.h"

namespace tavrine {

// What became of one input file.
enum class FileOutcome {
    converted,   // every point announced is in the output
    incomplete,  // the points ended early; the output holds those read
    failed,      // no output, or only header lines (see convert_file)
    cancelled,   // stopped on request; no output
};

// Converts every entry of the list, in order, to a text file beside it (or
// in the output folder, or to the output stream, as the options say).
// True when every entry converted completely (also for an empty list); an
// incomplete or failed file makes it false. A front end that shows only the
// status line may ignore it.
//
// A stop requested through `stop` (from another thread) ends the file in
// progress within a batch of points or a unit, removes its unfinished output
// and ends the run with the status line "run cancelled after N of M files.";
// the outputs finished before stay.
bool run_conversion(const ConversionOptions& options, PathList& list, StatusLine& status, ProgressBar& progress,
                    std::stop_token stop = {});

// Converts one file. The output appears under its final name only when it
// was written, flushed and closed without error; a write failure leaves an
// earlier file of that name as it was. One exception keeps the written
// header lines: a parse string or separator the writer rejects, when no
// earlier file of that name would be lost. `output_name` is the part of the
// input path that an output folder keeps (empty: the file name). A run of
// many files passes the same `workspace` to each (none: this file's own).
// The input is opened without waiting on a named pipe; one found by walking
// a folder (`found_in_folder`) must be a regular file.
FileOutcome convert_file(const ConversionOptions& options, std::string_view input_path, StatusLine& status,
                         ProgressBar& progress, std::string_view output_name = {},
                         ParallelWorkspace* workspace = nullptr, std::stop_token stop = {},
                         bool found_in_folder = false);

// convert_file, with whatever goes wrong inside the file (memory that runs
// out, a thread the system refuses) failing that file alone with one status
// line: its unfinished output is removed as the stack unwinds, and a run goes
// on with the next file.
FileOutcome convert_file_or_report(const ConversionOptions& options, std::string_view input_path,
                                   StatusLine& status, ProgressBar& progress, std::string_view output_name,
                                   ParallelWorkspace& workspace, std::stop_token stop = {},
                                   bool found_in_folder = false);

}  // namespace tavrine
