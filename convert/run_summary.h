#pragma once

#include <cstdint>
#include <string>

#include "convert/file_outcome.h"

namespace tavrine {

// What a conversion run made of its files: the counts its closing status
// line gives, also for a front end or a library that shows them its own way.
struct RunSummary {
    int32_t files = 0;       // entries of the run's list
    int32_t converted = 0;   // every point in the output
    int32_t incomplete = 0;  // the points ended early; the output holds those read
    int32_t failed = 0;
    int32_t skipped = 0;     // the output existed and overwriting was off
    bool cancelled = false;  // stopped on request; the files after the one in progress were not begun
    double seconds = 0.0;    // the whole run, from its start to its last file's end
    // With a selection of points: the points the files' outputs hold of
    // those read, which the closing line then states.
    bool selection = false;
    int64_t points_read = 0;
    int64_t points_kept = 0;

    void count(FileOutcome outcome);
    // The files the run has done with, the one a stop ended aside.
    int32_t finished() const { return converted + incomplete + failed + skipped; }
    // True also for an empty list: nothing went wrong.
    bool all_converted() const { return !cancelled && converted == files; }
};

// The run's last status line. When every file converted it is the time
// alone, "took 0.4 secs."; otherwise the counts come first, those of zero
// left out, "file" for a run of one:
//   "3 of 8 files converted, 2 incomplete, 2 failed, 1 skipped (existing output) - took 0.4 secs."
//   "0 of 1 file converted, 1 failed - took 0.0 secs."
// With a selection, the points kept of those read come before the time:
//   "120 of 5000 points kept - took 0.4 secs."
//   "0 of 1 file converted, 1 failed, 0 of 0 points kept - took 0.0 secs."
// A cancelled run ends with "run cancelled after 2 of 8 files." (the files
// finished before the stop).
std::string closing_line(const RunSummary& summary);

}  // namespace tavrine
