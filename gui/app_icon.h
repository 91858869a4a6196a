#pragma once

#include <QIcon>

namespace tavrine {

// The program's own icon, used for the windows and the about box.
QIcon app_icon();

}  // namespace tavrine
