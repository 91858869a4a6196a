#include "win32/run_mailbox.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "tavrine/paths.h"

namespace tavrine::win32 {

namespace {

constexpr int64_t kMost = std::numeric_limits<int64_t>::max();

// Counts come from file headers, which may claim up to 2^64 points each.
int64_t saturated_sum(int64_t a, int64_t b) { return a > kMost - b ? kMost : a + b; }

int64_t saturated_product(int64_t a, int64_t b) { return b != 0 && a > kMost / b ? kMost : a * b; }

int64_t clamped(uint64_t count) { return count > static_cast<uint64_t>(kMost) ? kMost : static_cast<int64_t>(count); }

}  // namespace

template <typename Change>
void RunMailbox::post(Change&& change) {
    bool was_empty = false;
    {
        std::lock_guard lock(mutex_);
        change(contents_);
        was_empty = empty_;
        empty_ = false;
    }
    if (was_empty && notify_) notify_();
}

void RunMailbox::status(std::string_view text) {
    std::string shown(text);
    if (file_count_ > 1 && shown.starts_with("unzipping ")) {
        shown += " (" + std::to_string(file_index_ + 1) + " of " + std::to_string(file_count_) + ")";
    }
    post([&](Contents& c) { c.texts.push_back(std::move(shown)); });
}

void RunMailbox::file_started(size_t index, size_t count) {
    const auto place = static_cast<int32_t>(index);
    if (place > file_index_) points_before_ = saturated_sum(points_before_, file_total_);
    file_index_ = place;
    file_count_ = static_cast<int32_t>(count);
    file_total_ = 0;
}

// The files not yet opened are taken to hold as many points as the average
// file so far: the bar follows the points of the whole run and settles on
// the true total once the last file is open. Two files of 3 and 2,500
// points: 3 of 6 at the end of the first, then 2,503 once the second opens.
void RunMailbox::progress(uint64_t done_points, uint64_t total_points) {
    const int64_t done = clamped(done_points);
    if (hook_) hook_(file_index_, done);
    file_total_ = clamped(total_points);
    const int64_t known = saturated_sum(points_before_, file_total_);
    const int64_t opened = file_index_ + 1;
    const int64_t rest = std::max<int64_t>(file_count_ - opened, 0);
    const int64_t run_total = saturated_sum(known, saturated_product(known / opened, rest));
    const int64_t run_done = saturated_sum(points_before_, std::clamp<int64_t>(done, 0, file_total_));
    post([&](Contents& c) {
        c.progress = true;
        c.run_done = run_done;
        c.run_total = run_total;
    });
}

void RunMailbox::file_finished(size_t index, const ConvertResult& result) {
    FileEnd end{static_cast<int32_t>(index), result.outcome, {}, result.output ? name_from_path(*result.output) : ""};
    for (size_t at = 0; at < result.messages.size();) {
        const size_t line_end = std::min(result.messages.find('\n', at), result.messages.size());
        end.messages.push_back(result.messages.substr(at, line_end - at));
        at = line_end + 1;
    }
    post([&](Contents& c) { c.files.push_back(std::move(end)); });
}

void RunMailbox::finish() {
    post([](Contents& c) { c.finished = true; });
}

RunMailbox::Contents RunMailbox::take() {
    std::lock_guard lock(mutex_);
    Contents taken = std::move(contents_);
    contents_ = Contents{};
    empty_ = true;
    return taken;
}

}  // namespace tavrine::win32
