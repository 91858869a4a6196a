/*
 * Keeps one progress line on the terminal by writing over it after a carriage return. set_range
 * starts a file's count and clock; set_position then moves it in estimated thousands until
 * set_points brings exact counts. Both go through update, which limits how often draw writes.
 * end_line has to come before other output, or that would land on the open line.
 */
#include "cli/terminal_progress_bar.h"

#include <algorithm>
#include <utility>

#include "tavrine/app/program.h"

namespace tavrine {

namespace {
constexpr int kDefaultColumns = 80;
constexpr std::chrono::milliseconds kRedrawInterval{250};
}  // namespace

int terminal_columns(std::FILE* out) { return program::terminal_columns(out); }

TerminalProgressBar::TerminalProgressBar(std::FILE* out, Clock clock, Width width)
    : out_(out), clock_(std::move(clock)), width_(std::move(width)) {
    if (!clock_) clock_ = [] { return std::chrono::steady_clock::now(); };
    // The default asks again at each draw, so a resized terminal is followed.
    if (!width_) {
        width_ = [out] {
            const int columns = terminal_columns(out);
            return columns > 0 ? columns : kDefaultColumns;
        };
    }
}

void TerminalProgressBar::begin_file(int32_t index, int32_t count) {
    state_.file_index = index;
    state_.file_count = count;
}

void TerminalProgressBar::set_range(int64_t low, int64_t high) {
    end_line();
    low_ = low;
    high_ = high;
    exact_ = false;
    // Until the run gives the exact count, the range's thousands stand for it.
    state_.total_points = high > low ? (high - low) * 1000 : 0;
    state_.done_points = 0;
    state_.started = clock_();
    drawn_percent_ = -1;
}

void TerminalProgressBar::set_position(int64_t position) {
    // Once exact counts have come, a position in thousands could set the bar back.
    if (exact_) return;
    // The top of the range is the whole file, not the thousands below it.
    update(position >= high_ ? state_.total_points : (position - low_) * 1000);
}

void TerminalProgressBar::set_points(int64_t done, int64_t total) {
    exact_ = true;
    state_.total_points = std::max<int64_t>(total, 0);
    update(done);
}

void TerminalProgressBar::update(int64_t done) {
    state_.done_points = std::clamp<int64_t>(done, 0, state_.total_points);
    if (state_.done_points == 0) return;
    const auto now = clock_();
    // A new percentage is drawn at once; within the same one, the count and time left are redrawn
    // no sooner than 250 ms after the last draw.
    if (percent_of(state_.done_points, state_.total_points) != drawn_percent_ || now - drawn_at_ >= kRedrawInterval) {
        draw(now);
    }
}

void TerminalProgressBar::end_line() {
    if (!line_open_) return;
    std::fputc('\n', out_);
    std::fflush(out_);
    line_open_ = false;
    drawn_length_ = 0;
    drawn_percent_ = -1;
}

void TerminalProgressBar::draw(std::chrono::steady_clock::time_point now) {
    const int width = width_();
    std::string line = progress_line(state_, now, width);
    // A shorter line than the last one leaves its end behind otherwise (up
    // to the margin, should the terminal have narrowed).
    const size_t length = line.size();
    // After a line of 70 characters, one of 64 gets 6 blanks; if the terminal is now 60 wide, the
    // cover ends at 59.
    const size_t cover = std::min(drawn_length_, static_cast<size_t>(std::max(width - 1, 0)));
    if (length < cover) line.append(cover - length, ' ');
    std::fputc('\r', out_);
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fflush(out_);
    drawn_percent_ = percent_of(state_.done_points, state_.total_points);
    drawn_at_ = now;
    // The length before padding, since blanks need no covering next time.
    drawn_length_ = length;
    line_open_ = true;
}

}  // namespace tavrine
