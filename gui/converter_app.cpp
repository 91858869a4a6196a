#include "gui/converter_app.h"

#include <QPushButton>
#include <QTimer>
#include <utility>

namespace tavrine {

int ConverterApp::run(MainDialog::FileChooser chooser, const std::vector<std::string>& inputs, bool start) {
    MainDialog dialog(options_, list_);
    if (chooser) dialog.set_file_chooser(std::move(chooser));
    dialog.add_inputs(inputs);
    if (start) {
        // Once the dialog shows, as if its user pressed "UNZIP".
        QTimer::singleShot(0, &dialog, [&dialog] {
            if (auto* unzip = dialog.findChild<QPushButton*>(QStringLiteral("unzip"))) unzip->click();
        });
    }
    dialog_ = &dialog;
    // Closing the dialog, by Escape or the window's close button, is the
    // normal way to end the program.
    dialog.exec();
    dialog_ = nullptr;
    return 0;
}

void ConverterApp::close() {
    if (dialog_ != nullptr) dialog_->close();
}

}  // namespace tavrine
