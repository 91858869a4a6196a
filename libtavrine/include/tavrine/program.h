#pragma once

#include "tavrine/export.h"

// What a program built on the library does about its process: each of
// these changes the whole process, which a library must not do behind its
// caller's back, so it is the program's own call, made in main.
namespace tavrine::program {

// Which of standard input, output and error the program was started without.
struct ClosedStandardStreams {
    bool input = false;
    bool output = false;
    bool error = false;
};

// Opens the null device on each standard stream that is closed, before the
// program opens anything else: a file opened meanwhile would take its number,
// and messages meant for standard error would land in an output. Answers
// which were closed, so that a program that needs one can say so.
TAVRINE_API ClosedStandardStreams open_closed_standard_streams();

// Makes each thread started from now on cost little address space (a
// 1 MiB stack, no memory arena of its own), so that many workers start under
// a job's address-space limit.
TAVRINE_API void keep_threads_small();

// The command line's interruption: Ctrl-C, a termination request or the
// terminal going away remove the unfinished outputs at once, print
// "ERROR: run interrupted by SIGINT." (or the signal's name) and end the
// program with 128 + the signal number; every other signal that ends a
// program removes them too, then ends it as it would have. With
// `after_progress_bar` the message starts on a line of its own.
TAVRINE_API void remove_outputs_on_interruption(bool after_progress_bar);

// A dialog's interruption: the unfinished outputs go at once, as above,
// then the signal's number arrives as one byte on the pipe whose read end
// this returns, for the event loop to cancel the run and close its windows.
// -1 (and the command line's way) when no pipe can be made.
TAVRINE_API int forward_interruptions();

// Removes every unfinished output of the process now: for a program that
// ends in a hurry.
TAVRINE_API void remove_unfinished_outputs() noexcept;

}  // namespace tavrine::program
