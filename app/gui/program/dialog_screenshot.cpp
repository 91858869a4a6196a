// Renders the dialog, as a user sees it after listing a few files, into an
// image file. Usage: tavrine-gui-screenshot OUTPUT.png [INPUT_PATH...]
// Meant for the offscreen platform, so it needs no display.
#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QStringList>
#include <cstdio>
#include <string>
#include <vector>

#include "app/gui/app_icon.h"
#include "app/gui/main_dialog.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2) {
        std::fputs("usage: tavrine-gui-screenshot OUTPUT.png [INPUT_PATH...]\n", stderr);
        return 2;
    }
    QApplication::setWindowIcon(tavrine::app_icon());

    tavrine::ConversionOptions options;
    tavrine::PathList list;
    tavrine::MainDialog dialog(options, list);
    std::vector<std::string> inputs;
    for (qsizetype i = 2; i < arguments.size(); ++i) inputs.push_back(QFile::encodeName(arguments[i]).toStdString());
    // The browse button goes through the same path as a user's choice.
    dialog.set_file_chooser([&inputs](QWidget&, const QString&) { return inputs; });
    if (!inputs.empty()) {
        if (auto* browse = dialog.findChild<QPushButton*>(QStringLiteral("browse"))) browse->click();
    }

    dialog.show();
    QApplication::processEvents();
    if (!dialog.grab().save(arguments[1])) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(arguments[1]));
        return 1;
    }
    return 0;
}
