#pragma once

#include <string_view>


class QLineEdit;

namespace tavrine {

// The run's status line shown in a read-only line edit, on the dialog's
// thread (the run's own thread reports through a RunMailbox).
class WidgetStatusLine {
public:
    explicit WidgetStatusLine(QLineEdit& field) : field_(field) {}
    void set_text(std::string_view text);

private:
    QLineEdit& field_;  // borrowed; owned by the dialog
};

}  // namespace tavrine
