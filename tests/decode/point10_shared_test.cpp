#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>

#include "decode/items/point10_shared.h"

namespace tavrine {
namespace {

using Values = std::array<int32_t, 5>;

TEST(Median5TrackerTest, ThreeFivesReachTheMedianOnTheThirdAdd) {
    Median5Tracker t;
    t.reset();
    const Values expected[] = {{0, 0, 0, 0, 5}, {0, 0, 0, 5, 5}, {0, 0, 5, 5, 5}};
    const int32_t medians[] = {0, 0, 5};
    for (int i = 0; i < 3; ++i) {
        t.add(5);
        EXPECT_EQ(t.values(), expected[i]) << "after add " << i;
        EXPECT_EQ(t.median(), medians[i]);
    }
}

// Against a plain model: with drop_largest set an add evicts the largest
// value, otherwise the smallest, and the flag flips whenever the new value
// lands on the side that was just shrunk (at or above the median while
// dropping the largest, at or below it otherwise). Small value ranges make
// ties with every slot frequent, which is where a wrong comparison shows.
TEST(Median5TrackerTest, MatchesSortedModelOnRandomSequences) {
    std::mt19937 rng(12345);
    for (int range : {2, 5, 40, 1 << 30}) {
        SCOPED_TRACE(range);
        std::uniform_int_distribution<int32_t> dist(-range, range);
        Median5Tracker t;
        t.reset();
        Values model = {0, 0, 0, 0, 0};
        bool drop_largest = true;
        for (int i = 0; i < 5000; ++i) {
            const int32_t v = dist(rng);
            const int32_t median_before = model[2];
            if (drop_largest) {
                model[4] = v;
                drop_largest = v < median_before;
            } else {
                model[0] = v;
                drop_largest = v <= median_before;
            }
            std::sort(model.begin(), model.end());
            t.add(v);
            ASSERT_EQ(t.values(), model) << "add " << i << " of " << v;
        }
        t.reset();
        EXPECT_EQ(t.values(), (Values{0, 0, 0, 0, 0}));
        t.add(1);  // a reset tracker drops the largest again
        EXPECT_EQ(t.values(), (Values{0, 0, 0, 0, 1}));
    }
}

TEST(ReturnClassTableTest, PinsTheCornersAndImplausiblePairs) {
    struct Case { int n, r, cls; };
    const Case cases[] = {
        {0, 0, 15}, {0, 7, 8}, {1, 1, 0}, {2, 2, 2}, {3, 3, 5}, {4, 4, 9},
        {1, 7, 9},  // return number above number of returns
        {1, 0, 14}, {4, 1, 6}, {5, 5, 14}, {6, 6, 15}, {7, 7, 15}, {7, 0, 8}, {3, 5, 12},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(return_class_table[c.n][c.r], c.cls) << "n " << c.n << " r " << c.r;
    }
}

TEST(Point10ContextTest, MedianOfThreeAndCoordinateContexts) {
    const int32_t triples[][4] = {{1, 2, 3, 2}, {3, 1, 2, 2}, {2, 3, 1, 2}, {5, 5, -1, 5},
                                  {-7, 4, 4, 4}, {INT32_MIN, INT32_MAX, 0, 0}, {9, 9, 9, 9}};
    for (const auto& t : triples) {
        EXPECT_EQ(median_of_3(t[0], t[1], t[2]), t[3]) << t[0] << " " << t[1] << " " << t[2];
    }
    // y: single + the x class with its lowest bit cleared, 20 from class 20 on.
    const uint32_t y_cases[][3] = {{0, 0, 0}, {0, 1, 0}, {1, 3, 3}, {0, 19, 18},
                                   {1, 19, 19}, {0, 20, 20}, {1, 21, 21}, {1, 32, 21}};
    for (const auto& c : y_cases) EXPECT_EQ(point10_v2_y_context(c[0], c[1]), c[2]) << c[1];
    // z: the same on the mean class h = (kx + ky) / 2, capped at 18.
    const uint32_t z_cases[][4] = {{0, 0, 1, 0},  {1, 3, 2, 3},  {0, 17, 18, 16},
                                   {0, 18, 18, 18}, {1, 18, 19, 19}, {1, 32, 32, 19}};
    for (const auto& c : z_cases) {
        EXPECT_EQ(point10_v2_z_context(c[0], c[1], c[2]), c[3]) << c[1] << " " << c[2];
    }
}

TEST(Point10ItemTest, LoadAndStoreKeepTheLittleEndianLayout) {
    const uint8_t bytes[Point10Item::kSize] = {0x01, 0x02, 0x03, 0x84, 0xFF, 0xFF, 0xFF, 0xFF,
                                               0x00, 0x00, 0x00, 0x80, 0x34, 0x12, 0x51, 0x82,
                                               0x80, 0x7F, 0xCD, 0xAB};
    const Point10Item p = Point10Item::load(bytes);
    EXPECT_EQ(p.x, static_cast<int32_t>(0x84030201u));
    EXPECT_EQ(p.y, -1);
    EXPECT_EQ(p.z, INT32_MIN);
    EXPECT_EQ(p.intensity, 0x1234);
    EXPECT_EQ(p.return_number(), 1u);
    EXPECT_EQ(p.number_of_returns(), 2u);
    EXPECT_EQ(p.scan_direction_flag(), 1u);
    EXPECT_EQ(p.classification, 0x82);
    EXPECT_EQ(p.scan_angle_rank, 0x80);  // -128
    EXPECT_EQ(p.user_data, 0x7F);
    EXPECT_EQ(p.point_source_ID, 0xABCD);
    uint8_t out[Point10Item::kSize] = {};
    p.store(out);
    EXPECT_TRUE(std::equal(std::begin(bytes), std::end(bytes), std::begin(out)));
}

}  // namespace
}  // namespace tavrine
