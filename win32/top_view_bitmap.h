#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "tavrine/app/top_view.h"

namespace tavrine::win32 {

// The picture's pixels as a 32-bit DIB holds them (blue, green, red and a
// byte left 0, as a DWORD 0x00RRGGBB), row after row from the top, each
// laid over `background` by its alpha: a static control then shows them as
// they are, never as a picture of its own with transparency. Red 200 at
// alpha 128 over white gives (200 * 128 + 255 * 127 + 127) / 255 = 227.
// Empty for an empty or malformed picture.
std::vector<uint32_t> pixels_over(const TopView& view, COLORREF background);

struct BitmapDeleter {
    void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};
using Bitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter>;

// A top-down DIB section of the picture over `background`; null for an
// empty picture or when the system refuses one.
Bitmap top_view_bitmap(const TopView& view, COLORREF background);

}  // namespace tavrine::win32
