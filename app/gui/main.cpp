#include <QApplication>
#include <csignal>

#include "app/gui/app_icon.h"
#include "app/gui/converter_app.h"

int main(int argc, char** argv) {
    // A write beyond the file size limit then fails and is shown in the
    // status line, instead of ending the program with a temporary file left.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrine"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    // Lets the window manager match the windows with the desktop entry and
    // draw the task bar and minimized icons from it.
    QGuiApplication::setDesktopFileName(QStringLiteral("tavrine-gui"));
    QApplication::setWindowIcon(tavrine::app_icon());
    tavrine::ConverterApp converter;
    return converter.run();
}
