#pragma once

#include "app/conversion_options.h"
#include "app/gui/main_dialog.h"
#include "app/path_list.h"

namespace tavrine {

// The application object: owns the options and the input list for the life
// of the program and runs the one dialog. Nothing is read from or saved to a
// settings store, so every start begins with the defaults.
class ConverterApp {
public:
    // Shows the dialog modally and returns the program's exit status once the
    // user closes it. A chooser, when given, replaces the file dialog.
    int run(MainDialog::FileChooser chooser = {});

    const ConversionOptions& options() const { return options_; }
    const PathList& list() const { return list_; }

private:
    ConversionOptions options_;
    PathList list_;
};

}  // namespace tavrine
