#pragma once

#include <stop_token>
#include <string_view>

#include "convert/conversion_options.h"
#include "convert/file_outcome.h"
#include "convert/parallel_conversion.h"
#include "convert/path_list.h"
#include "convert/run_observer.h"
#include "convert/run_summary.h"
#include "convert/status_line.h"

namespace tavrine {

// Converts every entry of the list, in order, to a text file beside it (or
// in the output folder, or to the output stream, as the options say), and
// answers what became of them. The last status line is the summary's
// closing line (see closing_line): the time alone when every file converted,
// else the counts and the time, also when no file converted. An empty list
// changes nothing, not even the status line. `observer`, when given, hears
// of each file as the run is done with it, with what was said about it.
//
// A stop requested through `stop` (from another thread) ends the file in
// progress within a batch of points or a unit, removes its unfinished output
// and ends the run with the status line "run cancelled after N of M files.";
// the outputs finished before stay.
RunSummary run_conversion(const ConversionOptions& options, PathList& list, StatusLine& status,
                          ProgressBar& progress, std::stop_token stop = {}, RunObserver* observer = nullptr);

// Converts one file. The output appears under its final name only when it
// was written, flushed and closed without error; a write failure leaves an
// earlier file of that name as it was. One exception keeps the written
// header lines: a parse string or separator the writer rejects, when no
// earlier file of that name would be lost. `output_name` is the part of the
// input path that an output folder keeps (empty: the file name). A run of
// many files passes the same `workspace` to each (none: this file's own).
// The input is opened without waiting on a named pipe; one found by walking
// a folder (`found_in_folder`) must be a regular file. Without overwriting,
// a file whose output name is taken, before or by the time its output is
// finished, is skipped: that file stays as it was.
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
