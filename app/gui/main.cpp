#include <QApplication>

#include "app/gui/app_icon.h"
#include "app/gui/converter_app.h"

int main(int argc, char** argv) {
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
