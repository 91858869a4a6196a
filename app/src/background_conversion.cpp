#include "tavrine/app/background_conversion.h"

#include <exception>
#include <thread>
#include <utility>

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
    });
}

BackgroundConversion::~BackgroundConversion() {
    cancel();
    wait();
}

void BackgroundConversion::cancel() { state_->stop.request_stop(); }

BackgroundConversion::Report BackgroundConversion::take() { return state_->mailbox.take(); }

void BackgroundConversion::wait() {
    if (state_->thread.joinable()) state_->thread.join();
}

}  // namespace tavrine
