#include "gui/widget_status_line.h"

#include <QString>

#include "gui/elided_label.h"
#include "gui/file_names.h"

namespace tavrine {

// The field may be narrower than a line: it is cut in the middle, and the
// whole text is its tooltip.
void WidgetStatusLine::set_text(std::string_view text) {
    const QString shown = display_text(text);
    field_.setText(shown);
    field_.setToolTip(shown);
}

}  // namespace tavrine
