/*
 * Copies a view's RGBA bytes into a QImage that owns its pixels.
 */
#include "gui/top_view_image.h"

namespace tavrine {

QImage image_of(const TopView& view) {
    if (view.width == 0 || view.height == 0 || view.rgba.size() < size_t{4} * view.width * view.height) return {};
    const QImage borrowed(view.rgba.data(), static_cast<int>(view.width), static_cast<int>(view.height),
                          static_cast<qsizetype>(4 * view.width), QImage::Format_RGBA8888);
    // The borrowed image only points into view.rgba; the copy outlives it.
    return borrowed.copy();
}

}  // namespace tavrine
