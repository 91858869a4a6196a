#pragma once

#include <string_view>

namespace tavrine {

class ElidedLabel;

// The run's status line shown in a label, on the dialog's thread (the run's
// own thread reports through a BackgroundConversion).
class WidgetStatusLine {
public:
    explicit WidgetStatusLine(ElidedLabel& field) : field_(field) {}
    void set_text(std::string_view text);

private:
    ElidedLabel& field_;  // borrowed; owned by the dialog
};

}  // namespace tavrine
