#pragma once

#include <cstdint>
#include <string_view>

namespace tavrine {

// A one-line status field of the host (dialog or terminal).
class StatusLine {
public:
    virtual ~StatusLine() = default;
    // Replaces the text and shows it at once.
    virtual void set_text(std::string_view text) = 0;
};

// A progress bar of the host.
class ProgressBar {
public:
    virtual ~ProgressBar() = default;
    virtual void set_range(int64_t low, int64_t high) = 0;
    virtual void set_position(int64_t position) = 0;
};

}  // namespace tavrine
