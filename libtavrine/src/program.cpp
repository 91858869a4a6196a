/*
 * Gives the command line program its process-level services by passing each call on to the
 * platform layer or to the run signals and output file code. It keeps no state of its own;
 * whatever a call changes is held below it.
 */
#include "tavrine/app/program.h"

#include "convert/atomic_output_file.h"
#include "convert/run_signals.h"
#include "platform/blocked_reads.h"
#include "platform/console.h"
#include "platform/interruption.h"
#include "platform/standard_streams.h"
#include "platform/text_encoding.h"
#include "platform/thread_tuning.h"

namespace tavrine::program {

ClosedStandardStreams open_closed_standard_streams() {
    const platform::ClosedStandardStreams closed = platform::open_closed_standard_streams();
    // Filled by position, so the order here must stay that of the returned struct's members.
    return {closed.input, closed.output, closed.error};
}

void keep_threads_small() { platform::keep_threads_small(); }

void end_blocked_reads(std::thread::native_handle_type thread) { platform::end_blocked_reads(thread); }

void remove_outputs_on_interruption(bool after_progress_bar) { set_up_run_signals(after_progress_bar); }

int forward_interruptions() { return forward_run_signals(); }

// The qualifier is needed: the bare name would find this function first and call itself without
// end.
void remove_unfinished_outputs() noexcept { tavrine::remove_unfinished_outputs(); }

std::vector<std::string> arguments(int argc, char** argv) { return platform::utf8_arguments(argc, argv); }

void use_standard_streams_as_bytes() {
    platform::use_binary_standard_streams();
    platform::use_utf8_console_output();
}

bool is_terminal(std::FILE* stream) { return platform::is_terminal(stream); }

int terminal_columns(std::FILE* stream) { return platform::terminal_columns(stream); }

void end_quietly_on_broken_pipe() { platform::end_quietly_on_broken_pipe(); }

bool broken_pipe_is_a_signal() { return platform::broken_pipe_is_a_signal(); }

}  // namespace tavrine::program
