#pragma once

#include <cstdint>
#include <cstdio>

#include "app/status_line.h"

namespace tavrine {

// A one-line bar with percentage, redrawn in place with a carriage return.
// It draws only when the whole percentage changes, so a file costs at most
// 101 redraws whatever the host asks for. A range whose top is 0 (a file
// too small to count in thousands of points) draws nothing.
class TerminalProgressBar : public ProgressBar {
public:
    explicit TerminalProgressBar(std::FILE* out) : out_(out) {}

    void set_range(int64_t low, int64_t high) override;
    void set_position(int64_t position) override;

    // Ends a bar line left open, so that the next text starts on its own line.
    void end_line();

private:
    void draw(int percent);

    std::FILE* out_;  // borrowed
    int64_t low_ = 0;
    int64_t high_ = 0;
    int64_t position_ = 0;
    int drawn_percent_ = -1;  // -1: nothing drawn since the range was set
    bool line_open_ = false;
};

}  // namespace tavrine
