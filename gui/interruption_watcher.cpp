#include "gui/interruption_watcher.h"

#include <unistd.h>

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "gui/converter_app.h"

namespace tavrine {

InterruptionWatcher::InterruptionWatcher(int signal_pipe, ConverterApp& converter)
    : signal_pipe_(signal_pipe), converter_(converter), notifier_(signal_pipe, QSocketNotifier::Read) {
    connect(&notifier_, &QSocketNotifier::activated, this, &InterruptionWatcher::on_signal);
}

// A window opened over the dialog (the about box, the file dialog, a message
// box) runs an event loop of its own, nested in the dialog's: closing the
// dialog alone would leave the program in that loop until the user closed
// the window. So every window goes (hidden where it refuses to close, as a
// message box without an escape button does; hiding a dialog ends its
// loop), and every event loop of the thread is told to end, whatever else
// it is nested in.
void InterruptionWatcher::on_signal() {
    unsigned char signal_number = 0;
    if (::read(signal_pipe_, &signal_number, 1) == 1 && signal_number_ == 0) signal_number_ = signal_number;
    converter_.close();  // cancels the run and waits for its thread
    // Closing one window may delete others.
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) windows.emplace_back(window);
    for (const QPointer<QWidget>& window : windows) {
        if (window && window->isVisible()) window->close();
        if (window && window->isVisible()) window->hide();
    }
    QCoreApplication::exit(exit_status(0));
}

}  // namespace tavrine
