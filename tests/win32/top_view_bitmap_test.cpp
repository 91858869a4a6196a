// The top view's pixels as the dialog's DIB section holds them.

#include "win32/top_view_bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tavrine::win32 {
namespace {

// Makes a picture from its parts without comparing the byte count with the size, which lets
// EmptyPictureTest build one that is too short.
TopView picture(uint32_t width, uint32_t height, std::vector<uint8_t> rgba) {
    TopView view;
    view.width = width;
    view.height = height;
    view.rgba = std::move(rgba);
    return view;
}

// One source pixel laid over one background. COLORREF keeps red in its lowest byte and the
// expected pixel keeps blue there, so the two orders must not be mixed.
struct PixelCase {
    const char* name;
    uint8_t red, green, blue, alpha;
    COLORREF background;
    uint32_t pixel;  // 0x00RRGGBB
};

class PixelsOverTest : public testing::TestWithParam<PixelCase> {};

TEST_P(PixelsOverTest, LayTheColourOverTheBackground) {
    const PixelCase& c = GetParam();
    const std::vector<uint32_t> pixels = pixels_over(picture(1, 1, {c.red, c.green, c.blue, c.alpha}), c.background);
    // Stops the test before pixels[0] is read from an empty result.
    ASSERT_EQ(pixels.size(), 1u);
    EXPECT_EQ(pixels[0], c.pixel);
}

// Over the coloured face, black at alpha 128 leaves (10 * 127 + 127) / 255 = 5 of the red, and
// likewise 10 of the green and 15 of the blue: 0x00050A0F. The three differ on purpose: with red
// and blue swapped the result would be 0x000F0A05.
INSTANTIATE_TEST_SUITE_P(
    Pixels, PixelsOverTest,
    testing::Values(PixelCase{"opaque_is_its_colour", 200, 100, 50, 255, RGB(255, 255, 255), 0x00C86432},
                    PixelCase{"transparent_is_the_background", 200, 100, 50, 0, RGB(240, 240, 240), 0x00F0F0F0},
                    // (200 * 128 + 255 * 127 + 127) / 255 = 227, and so on.
                    PixelCase{"half_over_white", 200, 0, 255, 128, RGB(255, 255, 255), 0x00E37FFF},
                    PixelCase{"half_over_a_coloured_face", 0, 0, 0, 128, RGB(10, 20, 30), 0x00050A0F},
                    // The unused byte stays 0: no control takes the
                    // picture for one with transparency of its own.
                    PixelCase{"white_opaque", 255, 255, 255, 255, RGB(0, 0, 0), 0x00FFFFFF}),
    [](const testing::TestParamInfo<PixelCase>& info) { return std::string(info.param.name); });

// Row after row from the top left, as the picture holds them.
TEST(PixelsOver, KeepTheOrderOfThePicture) {
    // Four different colours, one a pixel. Rows taken from the bottom up would put blue first, and
    // swapped channels would turn 0x010203 into 0x030201.
    const TopView view = picture(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 1, 2, 3, 255});
    EXPECT_EQ(pixels_over(view, RGB(0, 0, 0)), (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0x010203}));
}

// Pictures that have nothing to draw. Four bytes make a pixel, so 2 by 2 needs 16, and the last
// row gives 15: one byte short yields no pixels at all, not the three that are whole.
struct EmptyCase {
    const char* name;
    uint32_t width, height;
    size_t bytes;
};

class EmptyPictureTest : public testing::TestWithParam<EmptyCase> {};

TEST_P(EmptyPictureTest, GivesNoPixelsAndNoBitmap) {
    const TopView view = picture(GetParam().width, GetParam().height, std::vector<uint8_t>(GetParam().bytes, 255));
    EXPECT_TRUE(pixels_over(view, RGB(0, 0, 0)).empty());
    EXPECT_EQ(top_view_bitmap(view, RGB(0, 0, 0)), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Pictures, EmptyPictureTest,
                         testing::Values(EmptyCase{"no_width", 0, 4, 0}, EmptyCase{"no_height", 4, 0, 0},
                                         EmptyCase{"fewer_bytes_than_pixels", 2, 2, 15}),
                         [](const testing::TestParamInfo<EmptyCase>& info) { return std::string(info.param.name); });

// A top-down 32-bit DIB section of the picture's size, holding its pixels.
TEST(TopViewBitmap, IsADibSectionOfThePixels) {
    // The third pixel has alpha 0, so it must come out as the background, 0x00646E78, and not as
    // its own 70, 80, 90.
    const TopView view = picture(3, 2, std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 0,
                                                             1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255});
    const Bitmap bitmap = top_view_bitmap(view, RGB(100, 110, 120));
    ASSERT_NE(bitmap, nullptr);
    DIBSECTION section{};
    // GetObjectW fills a whole DIBSECTION only for a DIB section. For another kind of bitmap it
    // returns the smaller size of a BITMAP, and the test ends here.
    ASSERT_EQ(GetObjectW(bitmap.get(), sizeof section, &section), static_cast<int>(sizeof section));
    EXPECT_EQ(section.dsBm.bmWidth, 3);
    EXPECT_EQ(section.dsBm.bmHeight, 2);
    EXPECT_EQ(section.dsBm.bmBitsPixel, 32);
    ASSERT_NE(section.dsBm.bmBits, nullptr);
    const auto* bits = static_cast<const uint32_t*>(section.dsBm.bmBits);
    // The pixels are read straight from the section's memory, which lasts only as long as bitmap
    // holds it. Rows of 32-bit pixels have no padding, so the six values follow one another.
    EXPECT_EQ(std::vector<uint32_t>(bits, bits + 6), pixels_over(view, RGB(100, 110, 120)));
}

}  // namespace
}  // namespace tavrine::win32
