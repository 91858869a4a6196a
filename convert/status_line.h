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

// A progress bar of the host. A run sets the range and positions in
// thousands of points; a host that shows more than a bar also gets the file's
// place in the batch and exact point counts, which the others ignore.
class ProgressBar {
public:
    virtual ~ProgressBar() = default;
    virtual void set_range(int64_t low, int64_t high) = 0;
    virtual void set_position(int64_t position) = 0;

    // File `index` (from 0) of the run's `count` files starts; comes before
    // that file's range is set.
    virtual void begin_file(int32_t /*index*/, int32_t /*count*/) {}
    // Exact counts for the current file: `done` of its `total` points.
    virtual void set_points(int64_t /*done*/, int64_t /*total*/) {}
};

}  // namespace tavrine
