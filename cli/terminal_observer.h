#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "cli/terminal_progress_bar.h"
#include "cli/terminal_status_line.h"
#include "tavrine/convert.h"

namespace tavrine {

// A conversion as the terminal shows it: status lines and the reader's and
// writer's lines on `out` (standard error), and the progress bar when there
// is one.
class TerminalObserver final : public ConvertObserver {
public:
    // `bar` (borrowed) may be null: no progress is drawn. `quiet` holds back
    // the status lines that are neither an error nor a warning ("unzipping
    // ...", the closing line); the last of them is print_held_line's.
    TerminalObserver(std::FILE* out, TerminalProgressBar* bar, bool quiet = false)
        : out_(out), bar_(bar), status_(out, bar), quiet_(quiet) {}

    void status(std::string_view text) override;
    // Prints the last line held back, which after a run is its closing line.
    void print_held_line();
    void message(std::string_view line) override;
    void file_started(size_t index, size_t count) override;
    void progress(uint64_t done, uint64_t total) override;

private:
    std::FILE* out_;
    TerminalProgressBar* bar_;
    TerminalStatusLine status_;
    bool file_fresh_ = false;  // the file's first progress is yet to come
    bool quiet_;
    std::string held_;
};

}  // namespace tavrine
