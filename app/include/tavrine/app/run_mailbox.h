#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "tavrine/convert.h"

namespace tavrine {

// What a conversion on one thread has to show on another (a window's): the
// observer given to convert() writes status lines, progress and each file's
// end into it, and the other thread takes them out when told to.
//
// A fast run does not flood that thread's event queue: `notify` is called,
// on the conversion's thread, only when the mailbox turns from empty to
// holding something, so that at most one notice is on its way at a time;
// of the progress only the latest state is kept. Everything passes under
// one mutex.
class RunMailbox final : public ConvertObserver {
public:
    // What became of one file, as the run reported it.
    struct FileEnd {
        size_t index = 0;  // in the run's list
        ConvertOutcome outcome = ConvertOutcome::failed;
        std::vector<std::string> messages;  // what was said about it, line by line
        std::string output;                 // the file written, as a name (see tavrine/paths.h); empty: none
    };

    // What arrived since the last take().
    struct Report {
        // The status lines in order. With several files, a file's
        // "unzipping" line carries its place in the run: "unzipping 'b.las'
        // ... (2 of 17)", as the command line's progress line shows it.
        std::vector<std::string> texts;
        std::vector<FileEnd> files;  // in the order they ended
        // Whether the two counts below are new: the points written in the
        // whole run, and the run's points as far as known. The files not yet
        // opened count as many points as the average file so far, so that a
        // bar follows the whole run and settles on the true total once the
        // last file is open: two files of 3 and 2,500 points give 3 of 6 at
        // the end of the first, then 2,503 once the second opens.
        bool progress = false;
        uint64_t run_done = 0;
        uint64_t run_total = 0;
        bool finished = false;  // the run is over; nothing more arrives
    };

    // Called on the conversion's thread with each progress report (the
    // file's place in the run and its points written) before it is posted:
    // a test's seam to hold a run.
    using ProgressHook = std::function<void(size_t file, uint64_t done)>;

    // `notify` must only ask the other thread to take(), never wait for it.
    explicit RunMailbox(std::function<void()> notify, ProgressHook hook = {});

    // The conversion's side.
    void status(std::string_view text) override;
    void file_started(size_t index, size_t count) override;
    void progress(uint64_t done, uint64_t total) override;
    void file_finished(size_t index, const ConvertResult& result) override;
    // The run is over; the conversion's side says nothing more.
    void finish();

    // The other thread's side.
    Report take();

private:
    template <typename Change>
    void post(Change&& change);

    std::function<void()> notify_;
    ProgressHook hook_;

    // The conversion's side only.
    size_t file_index_ = 0;
    size_t file_count_ = 0;
    uint64_t points_before_ = 0;  // of the files finished in this run
    uint64_t file_total_ = 0;

    std::mutex mutex_;
    Report report_;     // guarded by mutex_
    bool empty_ = true;  // guarded by mutex_
};

}  // namespace tavrine
