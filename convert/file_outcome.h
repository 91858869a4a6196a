#pragma once

namespace tavrine {

// What became of one input file of a run.
enum class FileOutcome {
    converted,   // every point announced is in the output
    incomplete,  // the points ended early; the output holds those read
    failed,      // no output, or only header lines (see convert_file)
    skipped,     // an output of its name exists and overwriting is off: that file is left alone
    cancelled,   // stopped on request; no output
};

}  // namespace tavrine
