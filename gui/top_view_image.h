#pragma once

#include <QImage>

#include "tavrine/app/top_view.h"

namespace tavrine {

// The picture as an image of its own (a copy of its pixels), transparent
// where it is; a null image for an empty one.
QImage image_of(const TopView& view);

}  // namespace tavrine
