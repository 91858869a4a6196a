#pragma once

namespace tavrine {

// The interruptions of a conversion run, shared by both front ends; the
// platform layer says what they are on each system (POSIX: SIGINT, SIGTERM,
// SIGHUP; Windows: the console's Ctrl-C and Ctrl-Break, its closing, logoff
// and shutdown, named in messages and exit statuses as SIGINT, SIGHUP and
// SIGTERM).
//
// An interruption removes the temporary files of outputs not yet finished
// at once, in the handler; outputs finished before stay. On POSIX so does
// every other signal whose default action ends the program (SIGPIPE from a
// reader of standard error that went away, SIGXCPU from a CPU time limit,
// SIGUSR1, SIGALRM, SIGQUIT, a fault, the real-time signals ...), which then
// ends it as it would have without the handler, with its status. SIGKILL
// cannot be caught. A signal the program was started with ignored (nohup)
// stays ignored. SIGXFSZ is ignored: a write beyond the file size limit then
// fails with EFBIG and is reported like a full disk, instead of ending the
// program with a temporary file left behind.

// The command line: after the removal, one line on standard error says the
// run was interrupted, and the program exits with status 128 + the signal
// number (130 for Ctrl-C). `after_progress_bar`: standard error may end in an
// open progress bar line, so the message starts on a line of its own.
void set_up_run_signals(bool after_progress_bar);

// The dialog: after the removal, the signal's number is written as one byte
// to a pipe whose read end this returns, for the event loop to cancel the
// run and close the window. -1 (and the command line's behaviour) when no
// pipe can be made.
int forward_run_signals();

}  // namespace tavrine
