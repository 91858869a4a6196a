#include "tavrine/app/background_conversion.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "tavrine/app/program.h"
#include "tavrine/printable_text.h"

namespace tavrine {

namespace {

// The hook as the mailbox calls it, with the run's stop token beside.
RunMailbox::ProgressHook with_stop(BackgroundConversion::ProgressHook hook, std::stop_token stop) {
    if (!hook) return {};
    return [hook = std::move(hook), stop = std::move(stop)](size_t file, uint64_t done) { hook(file, done, stop); };
}

}  // namespace

struct BackgroundConversion::State {
    // `stop` is made before the mailbox, which takes its token.
    State(const InputList& inputs, const ConvertOptions& run_options, std::function<void()> notify, ProgressHook hook)
        : list(inputs), options(run_options), mailbox(std::move(notify), with_stop(std::move(hook), stop.get_token())) {}

    InputList list;
    ConvertOptions options;
    std::stop_source stop;
    RunMailbox mailbox;
    std::mutex end_mutex;
    std::condition_variable ended;
    bool thread_ended = false;  // under end_mutex: the conversion's thread has nothing left to do
    std::jthread thread;  // last: joined before the rest goes
};

BackgroundConversion::BackgroundConversion(const InputList& inputs, const ConvertOptions& options,
                                           std::function<void()> notify, ProgressHook hook)
    : state_(std::make_unique<State>(inputs, options, std::move(notify), std::move(hook))) {
    State& s = *state_;
    s.thread = std::jthread([&s] {
        // Each file's failures end that file alone; this catches the rest.
        try {
            convert(s.list, s.options, &s.mailbox, s.stop.get_token());
        } catch (const std::exception& error) {
            s.mailbox.status("ERROR: " + printable_text(error.what()));
        }
        s.mailbox.finish();
        const std::lock_guard lock(s.end_mutex);
        s.thread_ended = true;
        s.ended.notify_all();
    });
}

BackgroundConversion::~BackgroundConversion() {
    cancel();
    wait();
}

// An input that holds its data back (a pipe's writer that waits) would
// keep the run in its read, where no stop is seen: the read is ended too.
void BackgroundConversion::cancel() {
    state_->stop.request_stop();
    if (state_->thread.joinable()) program::end_blocked_reads(state_->thread.native_handle());
}

BackgroundConversion::Report BackgroundConversion::take() { return state_->mailbox.take(); }

bool BackgroundConversion::take_and_show(const std::function<void(const Report& report)>& show) {
    const Report report = take();
    show(report);
    return report.finished;
}

void BackgroundConversion::wait() {
    State& s = *state_;
    if (!s.thread.joinable()) return;
    // After a cancel, a read begun after its stop was asked waits as the
    // first one did: it is ended in turn, until the thread is done.
    if (s.stop.stop_requested()) {
        std::unique_lock lock(s.end_mutex);
        while (!s.ended.wait_for(lock, std::chrono::milliseconds(50), [&s] { return s.thread_ended; })) {
            program::end_blocked_reads(s.thread.native_handle());
        }
    }
    s.thread.join();
}

}  // namespace tavrine
