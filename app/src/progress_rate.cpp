/*
 * Computes a run's speed, time left and percentage from its counts, and formats counts and
 * durations as short text. The time left is capped one second past the longest duration that is
 * shown in full, which the duration text then turns into ">99h".
 */
#include "tavrine/app/progress_rate.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>

namespace tavrine {

namespace {

constexpr double kMinimumSeconds = 1.0;
// 359999 seconds, which prints as 99:59:59.
constexpr int64_t kLongestShownSeconds = 100 * 3600 - 1;

}  // namespace

std::optional<ProgressRate> progress_rate(int64_t done, int64_t total, double seconds) {
    total = std::max<int64_t>(total, 0);
    done = std::clamp<int64_t>(done, 0, total);
    // The negated comparison also turns away a NaN time. Without progress the rate would be 0 and
    // the time left a division by it.
    if (!(seconds >= kMinimumSeconds) || done <= 0) return std::nullopt;
    ProgressRate rate;
    rate.points_per_second = static_cast<double>(done) / seconds;
    const double left = static_cast<double>(total - done) / rate.points_per_second;
    // Adding 0.999 before truncating rounds up, so 2.3 seconds left gives 3 and 0 stays 0.
    rate.seconds_left = left > kLongestShownSeconds ? kLongestShownSeconds + 1 : static_cast<int64_t>(left + 0.999);
    return rate;
}

int percent_of(int64_t done, int64_t total) {
    if (total <= 0) return 0;
    done = std::clamp<int64_t>(done, 0, total);
    // done <= total, so done * 100 only overflows for totals beyond 2^56.
    return static_cast<int>(total > INT64_MAX / 100 ? done / (total / 100) : done * 100 / total);
}

std::string count_text(double value) {
    static constexpr std::array<const char*, 5> kSuffixes = {"", "k", "M", "G", "T"};
    size_t unit = 0;
    // Rounding to three digits can carry into the next unit (999.7k is 1.00M).
    while (unit + 1 < kSuffixes.size() && value >= 999.5) {
        value /= 1000;
        ++unit;
    }
    char text[32];
    if (unit == 0) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else {
        // The limits sit where rounding would add a digit: 9.996 prints as 10.0, not 10.00. So
        // 12345 becomes 12.3k.
        const int decimals = value < 9.995 ? 2 : value < 99.95 ? 1 : 0;
        std::snprintf(text, sizeof text, "%.*f%s", decimals, value, kSuffixes[unit]);
    }
    return text;
}

std::string duration_text(int64_t seconds) {
    char text[32];
    seconds = std::max<int64_t>(seconds, 0);
    if (seconds > kLongestShownSeconds) return ">99h";
    if (seconds >= 3600) {
        std::snprintf(text, sizeof text, "%" PRId64 ":%02d:%02d", seconds / 3600, static_cast<int>(seconds / 60 % 60),
                      static_cast<int>(seconds % 60));
    } else {
        std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
    }
    return text;
}

}  // namespace tavrine
