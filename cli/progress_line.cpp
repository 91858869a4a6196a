/*
 * Turns a progress state into one line of text by trying layouts from the fullest to the barest
 * and returning the first that fits. The state first becomes ready-made strings, then each layout
 * joins some of them, with an empty result meaning it does not fit. Nothing here writes to the
 * terminal or keeps anything between calls.
 */
#include "cli/progress_line.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace tavrine {

namespace {

constexpr int kMinimumBar = 10;
constexpr int kMaximumBar = 40;

// Thousands separated by commas: 4,500,000 (never negative here).
std::string grouped(int64_t value) {
    const std::string digits = std::to_string(value);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when it and those after it number a multiple of three:
        // 4500000 gets one at i = 1 (six left) and at i = 4 (three left).
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

std::string bar_text(int64_t done, int64_t total, int width) {
    // Rounded down from the percentage: 45% of 12 cells is 5.4, so 5 are filled. The result must
    // stay within 0 and width, since a negative count cast to size_t turns huge.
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
    // The total is floored at zero first, because std::clamp needs a lower bound not above its
    // upper one.
    const int64_t total = std::max<int64_t>(state.total_points, 0);
    const int64_t done = std::clamp<int64_t>(state.done_points, 0, total);
    char percent[8];
    // Padding to three digits keeps the text behind it in place when 9% becomes 10%.
    std::snprintf(percent, sizeof percent, "%3d%%", percent_of(done, total));
    parts.percent = percent;
    parts.count_long = grouped(done) + '/' + grouped(total) + " points";
    parts.count_short = count_text(static_cast<double>(done)) + '/' + count_text(static_cast<double>(total));

    const double seconds = std::chrono::duration<double>(now - state.started).count();
    // Without a rate these three strings stay empty, and laid_out skips them along with their
    // spaces.
    if (const std::optional<ProgressRate> rate = progress_rate(done, total, seconds)) {
        parts.rate_long = count_text(rate->points_per_second) + " points/s";
        parts.rate_short = count_text(rate->points_per_second) + "/s";
        parts.left = duration_text(rate->seconds_left) + " left";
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
    // The percentage is in every layout, so an empty string can only mean that it did not fit.
    if (!with_bar) return fixed <= room ? head + tail : std::string();
    // The header's sample line has 66 columns of fixed text: at width 80 the room is 79 and the
    // bar gets exactly 10, while at 79 it would get 9 and the layout is given up.
    const int bar = std::min(kMaximumBar, room - fixed - 3);  // the brackets and a space
    if (bar < kMinimumBar) return std::string();
    const int64_t total = std::max<int64_t>(state.total_points, 0);
    return head + ' ' + bar_text(std::clamp<int64_t>(state.done_points, 0, total), total, bar) + tail;
}

}  // namespace

std::string progress_line(const ProgressState& state, std::chrono::steady_clock::time_point now, int width) {
    const Parts p = parts_of(state, now);
    const int room = width - 1;
    // The order decides, as the first fit wins. For a single file the place is empty, so the
    // second and third layouts come out alike.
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
