/*
 * Flushes after each text and its newline, once the bar's open line is ended.
 */
#include "cli/terminal_status_line.h"

namespace tavrine {

void TerminalStatusLine::set_text(std::string_view text) {
    if (text.empty()) return;
    if (bar_) bar_->end_line();
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

}  // namespace tavrine
