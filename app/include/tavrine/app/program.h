#pragma once

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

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

// The program's arguments, argv[0] included, as the library names files
// (see paths.h): on Windows UTF-8 from the wide command line, since the
// narrow argv holds what the ANSI code page makes of them; on POSIX argv as
// it is.
TAVRINE_API std::vector<std::string> arguments(int argc, char** argv);

// Standard input, output and error pass bytes as they are, and a console
// shows the UTF-8 text written to it. On Windows: binary mode (the C
// run-time's text mode would write the lines' "\r\n" as "\r\r\n" and end a
// list read from standard input at a ^Z byte) and the console's output code
// page UTF-8 until the program ends. Nothing to do on POSIX. Call before
// anything is read or written.
TAVRINE_API void use_standard_streams_as_bytes();

// True when `stream` is a terminal (a console on Windows), false when it is
// redirected to a file, a pipe or the null device, or closed.
TAVRINE_API bool is_terminal(std::FILE* stream);
// The width of the terminal behind `stream` in columns; 0 when it is none.
TAVRINE_API int terminal_columns(std::FILE* stream);

// A write to a pipe whose reader has gone ends the program at once and
// without a word, as filters end, even when its parent ignores SIGPIPE:
// on POSIX by SIGPIPE at its default action (status 141 in the shell); on
// Windows, which has no such signal, at the failed write of the text, with
// status 1.
TAVRINE_API void end_quietly_on_broken_pipe();
// True where that end is the signal SIGPIPE (POSIX), false on Windows: what
// a program's help says of it.
TAVRINE_API bool broken_pipe_is_a_signal();

// Ends the wait of `thread` in a read that may never return (a pipe whose
// writer holds its data back): the read fails, and its reader takes that
// for the end of the data. On Windows only a read waiting at that moment
// (one begun afterwards waits, so a caller asks again until the thread
// ends); nothing on POSIX, where the inputs of a batch never wait to open.
TAVRINE_API void end_blocked_reads(std::thread::native_handle_type thread);

}  // namespace tavrine::program
