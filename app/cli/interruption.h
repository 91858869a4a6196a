#pragma once

namespace tavrine {

// Sets up the signals of a conversion run.
//
// SIGINT, SIGTERM and SIGHUP end the run cleanly: the
// temporary files of outputs not yet finished are removed, one line on
// standard error says the run was interrupted, and the program exits with
// status 128 + the signal number (130 for Ctrl-C). Outputs finished before
// stay. A signal the program was started with ignored (nohup) stays ignored.
//
// SIGXFSZ is ignored: a write beyond the file size limit then fails with
// EFBIG and is reported like a full disk, instead of ending the program with
// a temporary file left behind.
//
// `after_progress_bar`: standard error may end in an open progress bar line,
// so the message starts on a line of its own.
void set_up_run_signals(bool after_progress_bar);

}  // namespace tavrine
