#include "tavrine/program.h"

#include "convert/interruption.h"
#include "convert/standard_streams.h"
#include "convert/thread_footprint.h"
#include "convert/unfinished_outputs.h"

namespace tavrine::program {

ClosedStandardStreams open_closed_standard_streams() {
    const tavrine::ClosedStandardStreams closed = tavrine::open_closed_standard_streams();
    return {closed.input, closed.output, closed.error};
}

void keep_threads_small() { tavrine::keep_threads_small(); }

void remove_outputs_on_interruption(bool after_progress_bar) { set_up_run_signals(after_progress_bar); }

int forward_interruptions() { return forward_run_signals(); }

void remove_unfinished_outputs() noexcept { tavrine::remove_unfinished_outputs(); }

}  // namespace tavrine::program
