#pragma once

#include <QObject>
#include <QSocketNotifier>

namespace tavrine {

class ConverterApp;

// Ends the program when a signal of the run arrives through the pipe that
// forward_run_signals() made (the handler has already removed the
// unfinished output): the run in progress is cancelled and waited for, and
// the dialog closes, together with whatever is open over it.
class InterruptionWatcher : public QObject {
    Q_OBJECT

public:
    // `signal_pipe`: the read end, which stays the caller's.
    InterruptionWatcher(int signal_pipe, ConverterApp& converter);

    // The first signal that arrived; 0 while none has.
    int signal_number() const { return signal_number_; }
    // The program's exit status: 128 + the signal number when one ended it,
    // else `status`.
    int exit_status(int status) const { return signal_number_ != 0 ? 128 + signal_number_ : status; }

private:
    void on_signal();

    int signal_pipe_;
    ConverterApp& converter_;
    QSocketNotifier notifier_;
    int signal_number_ = 0;
};

}  // namespace tavrine
