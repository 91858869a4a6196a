/*
 * Gathers the reports of a conversion run into one pending report, which take() hands over whole
 * and leaves empty. Texts and finished files pile up in order, while progress keeps only its
 * latest figures. Changes after the first since a take() do not notify, so the receiver must take
 * to hear again. The file index, count and totals lie outside the mutex, so the reporting calls
 * must not overlap one another.
 */
#include "tavrine/app/run_mailbox.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "tavrine/paths.h"

namespace tavrine {

namespace {

constexpr uint64_t kMost = std::numeric_limits<uint64_t>::max();

// Counts come from file headers, which may claim up to 2^64 points each.
uint64_t saturated_sum(uint64_t a, uint64_t b) { return a > kMost - b ? kMost : a + b; }

uint64_t saturated_product(uint64_t a, uint64_t b) { return b != 0 && a > kMost / b ? kMost : a * b; }

}  // namespace

RunMailbox::RunMailbox(std::function<void()> notify, ProgressHook hook)
    : notify_(std::move(notify)), hook_(std::move(hook)) {}

template <typename Change>
void RunMailbox::post(Change&& change) {
    bool was_empty = false;
    {
        const std::lock_guard lock(mutex_);
        change(report_);
        was_empty = std::exchange(empty_, false);
    }
    // Runs after the lock is released, so the callback may itself call take() without a deadlock.
    if (was_empty && notify_) notify_();
}

void RunMailbox::status(std::string_view text) {
    std::string shown(text);
    if (file_count_ > 1 && shown.starts_with("unzipping ")) {
        shown += " (" + std::to_string(file_index_ + 1) + " of " + std::to_string(file_count_) + ")";
    }
    post([&](Report& r) { r.texts.push_back(std::move(shown)); });
}

void RunMailbox::file_started(size_t index, size_t count) {
    if (index > file_index_) points_before_ = saturated_sum(points_before_, file_total_);
    file_index_ = index;
    file_count_ = count;
    file_total_ = 0;
}

void RunMailbox::progress(uint64_t done, uint64_t total) {
    if (hook_) hook_(file_index_, done);
    file_total_ = total;
    const uint64_t known = saturated_sum(points_before_, file_total_);
    const uint64_t opened = file_index_ + 1;
    const uint64_t rest = file_count_ > opened ? file_count_ - opened : 0;
    // Files not yet opened count as the average so far: 100 points before and 200 in the second of
    // three files give 300 + 300 / 2 * 1 = 450.
    const uint64_t run_total = saturated_sum(known, saturated_product(known / opened, rest));
    const uint64_t run_done = saturated_sum(points_before_, std::min(done, file_total_));
    post([&](Report& r) {
        r.progress = true;
        r.run_done = run_done;
        r.run_total = run_total;
    });
}

void RunMailbox::file_finished(size_t index, const ConvertResult& result) {
    FileEnd end{index, result.outcome, {}, {}};
    for (size_t at = 0; at < result.messages.size();) {
        // Without a further newline the line runs to the end, so "a\nb" and "a\nb\n" both give two
        // messages.
        const size_t line_end = std::min(result.messages.find('\n', at), result.messages.size());
        end.messages.push_back(result.messages.substr(at, line_end - at));
        at = line_end + 1;
    }
    if (result.output) end.output = name_from_path(*result.output);
    post([&](Report& r) { r.files.push_back(std::move(end)); });
}

void RunMailbox::finish() {
    post([](Report& r) { r.finished = true; });
}

RunMailbox::Report RunMailbox::take() {
    const std::lock_guard lock(mutex_);
    empty_ = true;
    return std::exchange(report_, {});
}

}  // namespace tavrine
