// The top view drawn from a sample: its size, north up and west left, the
// highest point of a cell on top, the file's colours where it has them
// (8 or 16 bits), height colours otherwise, the sample centred in the
// picture, and the same picture from a file as from its sample.

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library_fixtures.h"
#include "tavrine/app/top_view.h"

namespace tavrine {
namespace {

struct Pixel {
    uint8_t red, green, blue, alpha;
};

Pixel pixel(const TopView& view, uint32_t column, uint32_t row) {
    const uint8_t* p = &view.rgba[4 * (static_cast<size_t>(row) * view.width + column)];
    return {p[0], p[1], p[2], p[3]};
}

struct Point {
    double x, y, z;
    uint16_t red = 0, green = 0, blue = 0;
};

PointSample sample_of(const std::vector<Point>& points, bool coloured) {
    PointSample sample;
    sample.file_points = points.size();
    sample.runs = {{0, points.size()}};
    for (const Point& p : points) {
        sample.x.push_back(p.x);
        sample.y.push_back(p.y);
        sample.z.push_back(p.z);
        if (coloured) {
            sample.red.push_back(p.red);
            sample.green.push_back(p.green);
            sample.blue.push_back(p.blue);
        }
    }
    return sample;
}

// A square of 100 by 100 points a metre apart, its height rising to the
// north-east, and a stripe of the given colour along its west edge.
std::vector<Point> slope(uint16_t stripe_red, uint16_t stripe_green, uint16_t stripe_blue, uint16_t rest = 0) {
    std::vector<Point> points;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            const bool stripe = x < 10;
            points.push_back({1000.0 + x, 5000.0 + y, 0.5 * (x + y), stripe ? stripe_red : rest,
                              stripe ? stripe_green : rest, stripe ? stripe_blue : rest});
        }
    }
    return points;
}

int brightness(Pixel p) { return p.red + p.green + p.blue; }

TEST(TopView, HasTheSizeAskedForAndRefusesOthers) {
    const PointSample sample = sample_of(slope(0, 0, 0), false);
    for (const auto& [width, height] : {std::pair{1u, 1u}, {64u, 48u}, {3u, 200u}}) {
        const TopView view = draw_top_view(sample, {.width = width, .height = height});
        EXPECT_EQ(view.width, width);
        EXPECT_EQ(view.height, height);
        EXPECT_EQ(view.rgba.size(), size_t{4} * width * height);
    }
    for (const auto& [width, height] : {std::pair{0u, 10u}, {10u, 0u}, {kLargestTopView + 1, 10u}}) {
        EXPECT_THROW((void)draw_top_view(sample, {.width = width, .height = height}), std::invalid_argument);
    }
}

TEST(TopView, OfNoPointsIsTransparent) {
    const TopView view = draw_top_view(PointSample{}, {.width = 8, .height = 8});
    EXPECT_EQ(view.rgba, std::vector<uint8_t>(8 * 8 * 4, 0));
}

// Low in the south-west, high in the north-east: the ramp's low blue-green
// at the bottom left, its white at the top right.
TEST(TopView, LooksDownWithNorthUpAndColoursByHeight) {
    const TopView view = draw_top_view(sample_of(slope(0, 0, 0), false), {.width = 50, .height = 50});
    EXPECT_FALSE(view.file_colours);
    const Pixel low = pixel(view, 1, 48), high = pixel(view, 48, 1);
    EXPECT_EQ(low.alpha, 255);
    EXPECT_EQ(high.alpha, 255);
    EXPECT_GT(low.blue, low.red);
    EXPECT_GT(brightness(high), 600);
    EXPECT_LT(brightness(low), brightness(high));
}

struct ColourCase {
    const char* name;
    uint16_t red, green, blue;
};

class FileColours : public testing::TestWithParam<ColourCase> {};

// The stripe shows red in its own colours, whether they are stored in 16 or
// in 8 bits.
TEST_P(FileColours, ShowTheirOwnColour) {
    const ColourCase& c = GetParam();
    const uint16_t grey = c.red > 255 ? 30000 : 117;
    const TopView view = draw_top_view(sample_of(slope(c.red, c.green, c.blue, grey), true), {.width = 50, .height = 50});
    EXPECT_TRUE(view.file_colours);
    const Pixel stripe = pixel(view, 2, 25), rest = pixel(view, 40, 25);
    EXPECT_GT(stripe.red, 150);
    EXPECT_LT(stripe.green, 40);
    EXPECT_LT(stripe.blue, 40);
    EXPECT_NEAR(rest.red, rest.green, 2);
    EXPECT_NEAR(rest.green, rest.blue, 2);
}

INSTANTIATE_TEST_SUITE_P(Depths, FileColours,
                         testing::Values(ColourCase{"sixteen_bits", 65535, 0, 0}, ColourCase{"eight_bits", 255, 0, 0}),
                         [](const testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

// Colours that are all zero are no colours: the heights colour the picture.
TEST(TopView, ColoursThatAreAllZeroGiveHeightColours) {
    const TopView view = draw_top_view(sample_of(slope(0, 0, 0), true), {.width = 50, .height = 50});
    EXPECT_FALSE(view.file_colours);
    EXPECT_GT(brightness(pixel(view, 48, 1)), 600);
}

// Of two points in one cell, the higher is seen from above.
TEST(TopView, ShowsTheHighestPointOfACell) {
    for (const bool high_first : {true, false}) {
        std::vector<Point> points{{0, 0, 1, 0, 0, 65535}, {10, 10, 1, 0, 0, 65535}};
        const Point high{5.01, 5.01, 9, 65535, 0, 0}, low{5.02, 5.02, 2, 0, 65535, 0};
        points.push_back(high_first ? high : low);
        points.push_back(high_first ? low : high);
        const TopView view = draw_top_view(sample_of(points, true), {.width = 10, .height = 10});
        const Pixel middle = pixel(view, 5, 4);
        EXPECT_GT(middle.red, 150) << high_first;
        EXPECT_LT(middle.green, 40) << high_first;
    }
}

// A sample twice as wide as it is high fills the width and is centred:
// the rows above and below it stay transparent.
TEST(TopView, KeepsTheSampleSquareAndCentred) {
    std::vector<Point> points;
    for (int y = 0; y <= 50; ++y) {
        for (int x = 0; x <= 100; ++x) points.push_back({double(x), double(y), 1});
    }
    const TopView view = draw_top_view(sample_of(points, false), {.width = 40, .height = 40});
    for (uint32_t column : {0u, 20u, 39u}) {
        EXPECT_EQ(pixel(view, column, 0).alpha, 0) << column;
        EXPECT_EQ(pixel(view, column, 8).alpha, 0) << column;
        EXPECT_EQ(pixel(view, column, 20).alpha, 255) << column;
        EXPECT_EQ(pixel(view, column, 31).alpha, 0) << column;
        EXPECT_EQ(pixel(view, column, 39).alpha, 0) << column;
    }
}

// Points 4 cells apart, as a sample of runs leaves them: the cells between
// take their neighbours' look, those far outside stay transparent.
TEST(TopView, ClosesTheGapsOfTheSampleOnly) {
    std::vector<Point> points;
    for (int y = 0; y <= 60; y += 4) {
        for (int x = 0; x <= 60; x += 4) points.push_back({double(x), double(y), 1});
    }
    PointSample sample = sample_of(points, false);
    sample.runs.assign(points.size(), PointRange{});  // as many places as points
    const TopView view = draw_top_view(sample, {.width = 61, .height = 61});
    size_t empty = 0;
    for (size_t i = 3; i < view.rgba.size(); i += 4) empty += view.rgba[i] == 0;
    EXPECT_EQ(empty, 0u);
}

TEST(TopView, OfAFileIsTheTopViewOfItsSample) {
    test::TempDir dir;
    const std::string path = dir.file("f.kvr");
    KvrFileBuilder b(3, 2);
    b.las.points = test::varied_points(3000, 21);
    b.descriptor.chunk_size = 100;
    ASSERT_TRUE(test::write_bytes(path, b.build().bytes));
    const TopViewOptions options{.width = 32, .height = 20, .max_points = 500};
    const TopView view = top_view(path, options);
    const TopView expected = draw_top_view(sample_points(path, {.max_points = 500}), options);
    EXPECT_EQ(view.rgba, expected.rgba);
    EXPECT_EQ(view.file_colours, expected.file_colours);
    EXPECT_THROW((void)top_view(path, {.width = 0}), std::invalid_argument);
}

}  // namespace
}  // namespace tavrine
