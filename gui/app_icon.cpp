#include "gui/app_icon.h"

#include <QString>

// The resource initialiser must be called from outside any namespace; calling
// it here also keeps the linker from dropping the resources of this static
// library. Registering the same data again is a no-op.
static void init_gui_resources() { Q_INIT_RESOURCE(tavrine_gui); }

namespace tavrine {

QIcon app_icon() {
    init_gui_resources();
    return QIcon(QStringLiteral(":/tavrine/tavrine.svg"));
}

}  // namespace tavrine
