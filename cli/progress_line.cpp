#include "cli/progress_line.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <initializer_list>
#include <string_view>

namespace tavrine {

namespace {

constexpr int kMinimumBar = 10;
constexpr int kMaximumBar = 40;
// Below a second of work the rate is noise: the first points of a file come
// in a burst, or after the threads' first units, and a guess made then was
// seen to be four times off. From then on the rate is the average over the
// whole file so far, which moves smoothly.
constexpr double kMinimumSeconds = 1.0;
constexpr int64_t kLongestShownSeconds = 100 * 3600 - 1;

// Thousands separated by commas: 4,500,000 (never negative here).
std::string grouped(int64_t value) {
    const std::string digits = std::to_string(value);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

// Three significant digits with a k, M, G or T suffix: 950, 1.23k, 45.6M.
std::string abbreviated(double value) {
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
        const int decimals = value < 9.995 ? 2 : value < 99.95 ? 1 : 0;
        std::snprintf(text, sizeof text, "%.*f%s", decimals, value, kSuffixes[unit]);
    }
    return text;
}

std::string duration_text(int64_t seconds) {
    char text[32];
    if (seconds > kLongestShownSeconds) return ">99h";
    if (seconds >= 3600) {
        std::snprintf(text, sizeof text, "%" PRId64 ":%02d:%02d", seconds / 3600, static_cast<int>(seconds / 60 % 60),
                      static_cast<int>(seconds % 60));
    } else {
        std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
    }
    return text;
}

std::string bar_text(int64_t done, int64_t total, int width) {
    const int filled = static_cast<int>(width * static_cast<double>(percent_of(done, total)) / 100);
    std::string text = "[";
    text.append(static_cast<size_t>(filled), '#');
    text.append(static_cast<size_t>(width - filled), ' ');
    text += ']';
    return text;
}

// The parts of one line, each in a long and a short form; an empty part is left out.
struct Parts {
    std::string file_long, file_short;
    std::string percent;
    std::string count_long, count_short;
    std::string rate_long, rate_short;
    std::string left;
};

Parts parts_of(const ProgressState& state, std::chrono::steady_clock::time_point now) {
    Parts parts;
    if (state.file_count > 1) {
        const std::string place = std::to_string(state.file_index + 1) + '/' + std::to_string(state.file_count);
        parts.file_long = "file " + place;
        parts.file_short = place;
    }
    const int64_t total = std::max<int64_t>(state.total_points, 0);
    const int64_t done = std::clamp<int64_t>(state.done_points, 0, total);
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3d%%", percent_of(done, total));
    parts.percent = percent;
    parts.count_long = grouped(done) + '/' + grouped(total) + " points";
    parts.count_short = abbreviated(static_cast<double>(done)) + '/' + abbreviated(static_cast<double>(total));

    const double seconds = std::chrono::duration<double>(now - state.started).count();
    if (seconds >= kMinimumSeconds && done > 0) {
        const double rate = done / seconds;
        parts.rate_long = abbreviated(rate) + " points/s";
        parts.rate_short = abbreviated(rate) + "/s";
        const double left = static_cast<double>(total - done) / rate;
        // Rounded up: "0:00 left" only once the last point is done.
        const auto whole = left > kLongestShownSeconds ? kLongestShownSeconds + 1 : static_cast<int64_t>(left + 0.999);
        parts.left = duration_text(whole) + " left";
    }
    return parts;
}

// One layout: the parts in order, with the bar (which takes the room that is
// left, within its bounds) after the percentage when `with_bar` is set.
std::string laid_out(std::initializer_list<std::string_view> before_bar, bool with_bar,
                     std::initializer_list<std::string_view> after_bar, const ProgressState& state, int room) {
    std::string head;
    for (std::string_view part : before_bar) {
        if (part.empty()) continue;
        if (!head.empty()) head += ' ';
        head += part;
    }
    std::string tail;
    for (std::string_view part : after_bar) {
        if (part.empty()) continue;
        tail += ' ';
        tail += part;
    }
    const int fixed = static_cast<int>(head.size() + tail.size());
    if (!with_bar) return fixed <= room ? head + tail : std::string();
    const int bar = std::min(kMaximumBar, room - fixed - 3);  // the brackets and a space
    if (bar < kMinimumBar) return std::string();
    const int64_t total = std::max<int64_t>(state.total_points, 0);
    return head + ' ' + bar_text(std::clamp<int64_t>(state.done_points, 0, total), total, bar) + tail;
}

}  // namespace

int percent_of(int64_t done, int64_t total) {
    if (total <= 0) return 0;
    done = std::clamp<int64_t>(done, 0, total);
    // done <= total, so done * 100 only overflows for totals beyond 2^56.
    return static_cast<int>(total > INT64_MAX / 100 ? done / (total / 100) : done * 100 / total);
}

std::string progress_line(const ProgressState& state, std::chrono::steady_clock::time_point now, int width) {
    const Parts p = parts_of(state, now);
    const int room = width - 1;
    for (const std::string& line : {
             laid_out({p.file_long, p.percent}, true, {p.count_long, p.rate_long, p.left}, state, room),
             laid_out({p.file_long, p.percent}, true, {p.count_short, p.rate_short, p.left}, state, room),
             laid_out({p.file_short, p.percent}, true, {p.count_short, p.rate_short, p.left}, state, room),
             laid_out({p.file_short, p.percent}, false, {p.count_short, p.rate_short, p.left}, state, room),
             laid_out({p.file_short, p.percent}, false, {p.count_short, p.left}, state, room),
             laid_out({p.percent}, false, {p.count_short, p.left}, state, room),
             laid_out({p.percent}, false, {p.left}, state, room),
         }) {
        if (!line.empty()) return line;
    }
    // Narrower than any layout: as much of the percentage as fits.
    return p.percent.substr(0, static_cast<size_t>(std::max(room, 0)));
}

}  // namespace tavrine
