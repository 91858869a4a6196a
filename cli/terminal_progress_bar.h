#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "cli/progress_line.h"

namespace tavrine {

// One line of progress for the file being converted (progress_line.h shows
// it), redrawn in place with a carriage return. It redraws when the whole
// percentage changes, and otherwise at most four times a second to move the
// rate and the time left on. Nothing is drawn before the first point is done
// or for a file without points.
class TerminalProgressBar {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Width = std::function<int()>;

    // Without a clock it reads the steady clock; without a width, the
    // terminal's columns of `out` (80 when it has none).
    explicit TerminalProgressBar(std::FILE* out, Clock clock = {}, Width width = {});

    void set_range(int64_t low, int64_t high);
    void set_position(int64_t position);
    void begin_file(int32_t index, int32_t count);
    void set_points(int64_t done, int64_t total);

    // Ends a bar line left open, so that the next text starts on its own line.
    void end_line();

private:
    void update(int64_t done);
    void draw(std::chrono::steady_clock::time_point now);

    std::FILE* out_;  // borrowed
    Clock clock_;
    Width width_;
    ProgressState state_;
    int64_t low_ = 0;
    int64_t high_ = 0;
    bool exact_ = false;  // the run gives exact counts: positions are ignored
    int drawn_percent_ = -1;  // -1: nothing drawn since the range was set
    std::chrono::steady_clock::time_point drawn_at_;
    size_t drawn_length_ = 0;
    bool line_open_ = false;
};

// The columns of the terminal behind `out`, or 0 when it is none.
int terminal_columns(std::FILE* out);

}  // namespace tavrine
