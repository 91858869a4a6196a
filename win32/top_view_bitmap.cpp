/*
 * Lays a top view's RGBA bytes over a solid colour and hands the result to GDI as a 32-bit DIB
 * section. The blending fills a plain vector first, so the bitmap step only describes the format
 * and copies; an empty vector there becomes a null bitmap.
 */
#include "win32/top_view_bitmap.h"

#include <algorithm>

namespace tavrine::win32 {

namespace {

// Adding 127 before the division rounds to the nearest value; alpha 255 gives the colour exactly
// and alpha 0 the background.
uint32_t over(uint32_t colour, uint32_t background, uint32_t alpha) {
    return (colour * alpha + background * (255 - alpha) + 127) / 255;
}

}  // namespace

std::vector<uint32_t> pixels_over(const TopView& view, COLORREF background) {
    const size_t count = size_t{view.width} * view.height;
    if (count == 0 || view.rgba.size() < 4 * count) return {};
    const uint32_t red = GetRValue(background), green = GetGValue(background), blue = GetBValue(background);
    std::vector<uint32_t> pixels(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* rgba = &view.rgba[4 * i];
        const uint32_t alpha = rgba[3];
        pixels[i] = over(rgba[0], red, alpha) << 16 | over(rgba[1], green, alpha) << 8 | over(rgba[2], blue, alpha);
    }
    return pixels;
}

Bitmap top_view_bitmap(const TopView& view, COLORREF background) {
    const std::vector<uint32_t> pixels = pixels_over(view, background);
    if (pixels.empty()) return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(view.width);
    info.bmiHeader.biHeight = -static_cast<LONG>(view.height);  // negative: the first row is the top one
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    Bitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || bits == nullptr) return nullptr;
    // Rows of 32-bit pixels are DWORD aligned without padding, so one copy fills the section.
    std::copy(pixels.begin(), pixels.end(), static_cast<uint32_t*>(bits));
    return bitmap;
}

}  // namespace tavrine::win32
