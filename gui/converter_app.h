#pragma once

#include <string>
#include <vector>

#include "gui/main_dialog.h"
#include "tavrine/convert.h"
#include "tavrine/input_list.h"

namespace tavrine {

// The application object: owns the options and the input list for the life
// of the program and runs the one dialog. Nothing is read from or saved to a
// settings store, so every start begins with the defaults.
class ConverterApp {
public:
    // Shows the dialog modally, with the files `inputs` name already listed
    // (a folder stands for its .las and .kvr files), starts converting them
    // at once when `start` is set, and returns the program's exit status once
    // the user closes the dialog. A chooser, when given, replaces the file
    // dialog.
    int run(MainDialog::FileChooser chooser = {}, const std::vector<std::string>& inputs = {}, bool start = false);
    // Closes the dialog as its close button does: a run in progress is
    // cancelled first. Nothing happens outside run().
    void close();

    const ConvertOptions& options() const { return options_; }
    const InputList& list() const { return list_; }

private:
    ConvertOptions options_;
    InputList list_;
    MainDialog* dialog_ = nullptr;  // the dialog while run() shows it
};

}  // namespace tavrine
