#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "tavrine/convert.h"
#include "tavrine/input_list.h"
#include "tavrine/app/run_mailbox.h"

namespace tavrine {

// A conversion on a thread of its own, for a program whose own thread must
// keep answering (a window): convert() runs over copies of the list and the
// options, and what it says waits in a RunMailbox until that thread takes it.
class BackgroundConversion {
public:
    using FileEnd = RunMailbox::FileEnd;
    using Report = RunMailbox::Report;

    // Called on the conversion's thread with each progress report (the
    // file's place in the run, its points written, and the run's stop
    // token) before it reaches the mailbox: a test's seam to hold a run.
    using ProgressHook = std::function<void(size_t file, uint64_t done, std::stop_token stop)>;

    // Starts converting. `notify` must only ask the program's thread to
    // take(), never wait for it. Throws std::system_error when no thread
    // can be started.
    BackgroundConversion(const InputList& inputs, const ConvertOptions& options, std::function<void()> notify,
                         ProgressHook hook = {});
    BackgroundConversion(const BackgroundConversion&) = delete;
    BackgroundConversion& operator=(const BackgroundConversion&) = delete;
    // Stops the conversion and waits for its thread.
    ~BackgroundConversion();

    // Stops the file in progress at its next batch of points, also one
    // whose input holds its data back (on Windows the read waiting for it
    // is ended); its unfinished output is removed, the run reports "run
    // cancelled after N of M files." and finishes.
    void cancel();
    Report take();
    // What a window does on each notice: takes the report and hands it to
    // `show`; true when it was the run's last (the run is then to be ended).
    bool take_and_show(const std::function<void(const Report& report)>& show);
    // Waits for the conversion's thread to end: at once after a finished
    // report, within a batch of points after cancel().
    void wait();

private:
    struct State;
    std::unique_ptr<State> state_;  // never null
};

}  // namespace tavrine
