#include "gui/widget_status_line.h"

#include <QLineEdit>
#include <QString>

#include "gui/file_names.h"

namespace tavrine {

// The field is narrower than a summary: it shows the start, where the counts
// are, and the whole text as its tooltip.
void WidgetStatusLine::set_text(std::string_view text) {
    const QString shown = display_text(text);
    field_.setText(shown);
    field_.setCursorPosition(0);
    field_.setToolTip(shown);
    field_.update();
}

}  // namespace tavrine
