#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "convert/file_outcome.h"
#include "convert/run_observer.h"
#include "convert/status_line.h"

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
class RunMailbox : public StatusLine, public ProgressBar, public RunObserver {
public:
    // `notify` must only ask the dialog's thread to take(), never wait for it.
    explicit RunMailbox(std::function<void()> notify) : notify_(std::move(notify)) {}

    // Run side.
    void set_text(std::string_view text) override;
    void set_range(int64_t, int64_t) override {}    // the whole run's progress replaces
    void set_position(int64_t) override {}          // the file's own
    void begin_file(int32_t index, int32_t count) override;
    void set_points(int64_t done, int64_t total) override;
    void file_done(const FileReport& report) override;
    // The run is over; after this call the run side does nothing more.
    void finish();
    // Called on the run's thread with each progress report (the file's place
    // in the run, its points written), before it is posted: the tests' seam
    // to hold a run.
    void set_progress_hook(std::function<void(int32_t file, int64_t done)> hook) { hook_ = std::move(hook); }

    // Dialog side.
    struct FileEnd {
        int32_t index;  // in the run's list
        FileOutcome outcome;
        std::vector<std::string> messages;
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
