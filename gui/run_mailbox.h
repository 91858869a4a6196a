#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tavrine/convert.h"

namespace tavrine {

// Carries what a conversion run on its own thread has to show to the
// dialog's thread. The run writes status texts, progress and each file's
// outcome into it; the dialog takes them out when told to. Everything passes
// under one std::mutex, so the hand-over is visible to the thread checker
// whatever the window system does inside.
//
// A fast run does not flood the event loop: `notify` is called (on the run's
// thread) only when the box turns from empty to holding something, and of
// the progress only the latest state is kept.
class RunMailbox final : public ConvertObserver {
public:
    // `notify` must only ask the dialog's thread to take(), never wait for it.
    explicit RunMailbox(std::function<void()> notify) : notify_(std::move(notify)) {}

    // Run side.
    void status(std::string_view text) override;
    void file_started(size_t index, size_t count) override;
    // The whole run's progress takes the place of the file's own.
    void progress(uint64_t done, uint64_t total) override;
    void file_finished(size_t index, const ConvertResult& result) override;
    // The run is over; after this call the run side does nothing more.
    void finish();
    // Called on the run's thread with each progress report (the file's place
    // in the run, its points written), before it is posted: the tests' seam
    // to hold a run.
    void set_progress_hook(std::function<void(int32_t file, int64_t done)> hook) { hook_ = std::move(hook); }

    // Dialog side.
    struct FileEnd {
        int32_t index;  // in the run's list
        ConvertOutcome outcome;
        std::vector<std::string> messages;  // what was said about it, line by line
        std::string output;                 // the file written; empty when none
    };
    struct Contents {
        std::vector<std::string> texts;  // in the order they were set
        std::vector<FileEnd> files;      // in the order they ended
        bool progress = false;           // whether the next two are new
        int64_t run_done = 0;            // points written in the whole run
        int64_t run_total = 0;           // the whole run's points, as far as known
        bool finished = false;
    };
    Contents take();

private:
    template <typename Change>
    void post(Change&& change);

    std::function<void()> notify_;
    std::function<void(int32_t, int64_t)> hook_;

    // The run's side only.
    int32_t file_index_ = 0;
    int32_t file_count_ = 0;
    int64_t points_before_ = 0;  // of the files finished in this run
    int64_t file_total_ = 0;

    std::mutex mutex_;
    Contents contents_;  // guarded by mutex_
    bool empty_ = true;  // guarded by mutex_
};

}  // namespace tavrine
