#pragma once

namespace tavrine {

// Makes SIGINT, SIGTERM and SIGHUP end a conversion run cleanly: the
// temporary files of outputs not yet finished are removed, one line on
// standard error says the run was interrupted, and the program exits with
// status 128 + the signal number (130 for Ctrl-C). Outputs finished before
// stay. A signal the program was started with ignored (nohup) stays ignored.
// `after_progress_bar`: standard error may end in an open progress bar line,
// so the message starts on a line of its own.
void end_run_on_interruption(bool after_progress_bar);

}  // namespace tavrine
