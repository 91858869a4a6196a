#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavrine {

// How fast a count of points goes and how long it has left, as the command
// line's progress line and the dialog's status line show them.
struct ProgressRate {
    double points_per_second = 0;  // > 0
    int64_t seconds_left = 0;      // rounded up: 0 only once the last point is done
};

// The rate of `done` of `total` points after `seconds` of work: the average
// so far. None before a second of work or before the first point: the first
// points come in a burst, and a guess made then was seen to be four times off.
std::optional<ProgressRate> progress_rate(int64_t done, int64_t total, double seconds);

// Whole percent of `done` out of `total`, clamped to 0..100; 0 for no total.
int percent_of(int64_t done, int64_t total);

// A count in three significant digits with a k, M, G or T suffix: 950,
// 1.23k, 45.6M ("1.50M points/s").
std::string count_text(double value);

// A time left: "0:04", "12:34", "1:02:03", and ">99h" beyond 99:59:59.
std::string duration_text(int64_t seconds);

}  // namespace tavrine
