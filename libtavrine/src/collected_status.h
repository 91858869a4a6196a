#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "app/status_line.h"

namespace tavrine {

// The status lines of one file, as the command line would print them: the
// run clears the line with an empty text, which prints nothing.
class CollectedStatus final : public StatusLine {
public:
    void set_text(std::string_view text) override {
        if (text.empty()) return;
        lines_ += text;
        lines_ += '\n';
    }

    // The lines said since the last call, and none after it.
    std::string take() { return std::exchange(lines_, {}); }

private:
    std::string lines_;
};

// A run without anyone watching its progress.
class NoProgress final : public ProgressBar {
public:
    void set_range(int64_t, int64_t) override {}
    void set_position(int64_t) override {}
};

}  // namespace tavrine
