#pragma once

#include <cstdio>
#include <string_view>

#include "cli/terminal_progress_bar.h"

namespace tavrine {

// Prints every non-empty status text as one line. An empty text only clears
// the dialog's field, so on a terminal it prints nothing.
class TerminalStatusLine {
public:
    // `bar` (borrowed, may be null) shares the output and has its open line
    // ended before a text is printed.
    TerminalStatusLine(std::FILE* out, TerminalProgressBar* bar) : out_(out), bar_(bar) {}

    void set_text(std::string_view text);

private:
    std::FILE* out_;
    TerminalProgressBar* bar_;
};

}  // namespace tavrine
