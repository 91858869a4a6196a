#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "convert/file_outcome.h"

namespace tavrine {

// What a run tells of one file once it is done with it.
struct FileReport {
    int32_t index = 0;      // the file's place in the run's list, from 0
    std::string_view path;  // as listed
    FileOutcome outcome = FileOutcome::converted;
    // The output the file was given, once the run chose it; empty before
    // that, and with an output stream.
    std::string_view output;
    // What was said about the file, in order and as the command line prints
    // it: the reader's and writer's own lines and the run's status lines
    // ("ERROR: cannot open file.", "WARNING: file exists, enable
    // overwrite."), without the "unzipping" line. Empty when nothing was said.
    std::span<const std::string> messages;
};

// Hears of each file of a run as the run is done with it (a stopped file
// too, as cancelled), on the run's thread; a front end marks its entries
// with it. A report's views are valid during the call only.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    virtual void file_done(const FileReport& report) = 0;
};

}  // namespace tavrine
