#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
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
    // `bar` (borrowed) may be null: no progress is drawn.
    TerminalObserver(std::FILE* out, TerminalProgressBar* bar) : out_(out), bar_(bar), status_(out, bar) {}

    void status(std::string_view text) override { status_.set_text(text); }
    void message(std::string_view line) override;
    void file_started(size_t index, size_t count) override;
    void progress(uint64_t done, uint64_t total) override;

private:
    std::FILE* out_;
    TerminalProgressBar* bar_;
    TerminalStatusLine status_;
    bool file_fresh_ = false;  // the file's first progress is yet to come
};

}  // namespace tavrine
