#include "app/gui/converter_app.h"

#include <utility>

namespace tavrine {

int ConverterApp::run(MainDialog::FileChooser chooser) {
    MainDialog dialog(options_, list_);
    if (chooser) dialog.set_file_chooser(std::move(chooser));
    // Closing the dialog, by Escape or the window's close button, is the
    // normal way to end the program.
    dialog.exec();
    return 0;
}

}  // namespace tavrine
