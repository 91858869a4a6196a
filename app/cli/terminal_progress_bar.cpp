/*
 * Turns a position within a range into a whole percentage and redraws the bar when that number
 * changes. Each draw leaves the cursor on the bar's line until end_line moves past it. A new range
 * starts a fresh line.
 */
#include "app/cli/terminal_progress_bar.h"

namespace tavrine {

namespace {
constexpr int kBarWidth = 40;
}

void TerminalProgressBar::set_range(int64_t low, int64_t high) {
    end_line();
    low_ = low;
    high_ = high;
    drawn_percent_ = -1;
    // The last position carries over, clamped to the new range.
    set_position(position_);
}

void TerminalProgressBar::set_position(int64_t position) {
    position_ = position;
    if (high_ <= low_) return;
    int64_t done = position - low_;
    if (done < 0) done = 0;
    const int64_t span = high_ - low_;
    if (done > span) done = span;
    // done <= span, so done * 100 only overflows for spans beyond 2^56.
    const int percent = static_cast<int>(span > (INT64_MAX / 100) ? done / (span / 100) : done * 100 / span);
    if (percent != drawn_percent_) draw(percent);
}

void TerminalProgressBar::end_line() {
    if (!line_open_) return;
    std::fputc('\n', out_);
    std::fflush(out_);
    line_open_ = false;
    // Forgetting the percentage lets the next position redraw the bar even at an unchanged value.
    drawn_percent_ = -1;
}

void TerminalProgressBar::draw(int percent) {
    char bar[kBarWidth + 1];
    // Rounds down: 99% fills 39 of 40 cells, so only 100% looks full.
    const int filled = percent * kBarWidth / 100;
    for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : ' ';
    bar[kBarWidth] = '\0';
    std::fprintf(out_, "\r[%s] %3d%%", bar, percent);
    // Without a newline, a line-buffered stream would hold the bar back.
    std::fflush(out_);
    drawn_percent_ = percent;
    line_open_ = true;
}

}  // namespace tavrine
