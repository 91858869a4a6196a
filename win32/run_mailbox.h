#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tavrine/convert.h"

namespace tavrine::win32 {

// What a conversion run on its worker thread has to show, kept until the
// window's thread takes it. The run writes status texts, progress and each
// file's end into it; the window takes them out when its posted message
// arrives. Everything passes under one std::mutex.
//
// A fast run does not flood the message queue: `notify` is called (on the
// run's thread) only when the box turns from empty to holding something, so
// at most one message is on its way at a time, and of the progress only the
// latest state is kept.
class RunMailbox final : public ConvertObserver {
public:
    // `notify` must only post to the window's thread, never wait for it.
    explicit RunMailbox(std::function<void()> notify) : notify_(std::move(notify)) {}

    // Run side.
    // With several files, a file's "unzipping" line gets its place in the
    // run ("(2 of 17)"), as the command line's progress line shows it.
    void status(std::string_view text) override;
    void file_started(size_t index, size_t count) override;
    // The whole run's progress takes the place of the file's own.
    void progress(uint64_t done, uint64_t total) override;
    void file_finished(size_t index, const ConvertResult& result) override;
    // The run is over; the run side does nothing more after this.
    void finish();
    // Called on the run's thread with each progress report (the file's place
    // in the run, its points written) before it is posted: the tests' seam to
    // hold a run.
    void set_progress_hook(std::function<void(int32_t file, int64_t done)> hook) { hook_ = std::move(hook); }

    // Window side.
    struct FileEnd {
        int32_t index;  // in the run's list
        ConvertOutcome outcome;
        std::vector<std::string> messages;  // what was said about it, line by line
        std::string output;                 // the file written, UTF-8; empty when none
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

}  // namespace tavrine::win32
