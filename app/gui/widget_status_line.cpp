#include "app/gui/widget_status_line.h"

#include <QLineEdit>
#include <QString>

namespace tavrine {

void WidgetStatusLine::set_text(std::string_view text) {
    // File names in the text come from the file system: decode them the way
    // the file dialog encoded them.
    field_.setText(QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())));
    field_.update();
}

}  // namespace tavrine
