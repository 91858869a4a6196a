/*
 * Checks reprojections against fixed answers, and the messages given when a coordinate system
 * cannot be read. Each table row goes to one parameterized test, which builds a reprojection and
 * compares its two properties. It then runs a batch through the reprojection and its clone, with
 * fresh vectors each time because the points are overwritten in place.
 */
#include "crs/point_reprojection.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrine {
namespace {

// Expected values are what the coordinate library's own Python binding gives
// for the same points with easting first, offline.
struct ReprojectionCase {
    // Becomes the suffix of the test's name, so it must be unique and use only letters, digits and
    // underscores.
    const char* name;
    const char* source;
    const char* target;
    double x, y, z;
    double expected_x, expected_y, expected_z;
    // Follows the units in the table: 5 from metres to degrees, -5 back, 0 between metre grids.
    int decimal_shift;
    // Cannot be inferred from z: the compound row expects true although its height stays 50.
    bool transforms_height;
};

class PointReprojectionCases : public testing::TestWithParam<ReprojectionCase> {};

TEST_P(PointReprojectionCases, AgreesWithTheLibrarysOwnAnswer) {
    const ReprojectionCase& c = GetParam();
    std::string why;
    auto reprojection = PointReprojection::make(c.source, c.target, why);
    ASSERT_NE(reprojection, nullptr) << why;
    EXPECT_EQ(reprojection->horizontal_decimal_shift(), c.decimal_shift);
    EXPECT_EQ(reprojection->transforms_height(), c.transforms_height);
    // The same answer from the original and from a clone for another thread,
    // for every point of a batch.
    auto clone = reprojection->clone();
    for (PointReprojection* r : {reprojection.get(), clone.get()}) {
        std::vector<double> x(3, c.x), y(3, c.y), z(3, c.z);
        r->transform(x, y, z);
        for (size_t i = 0; i < x.size(); ++i) {
            // The tolerance is relative, so an expected 0 would demand an exact match. For y near
            // 5500000 it is 5.5e-6, so between_grids, which moves y by about 1.2e-4, fails if
            // points pass through unchanged.
            EXPECT_NEAR(x[i], c.expected_x, std::abs(c.expected_x) * 1e-12);
            EXPECT_NEAR(y[i], c.expected_y, std::abs(c.expected_y) * 1e-12);
            EXPECT_DOUBLE_EQ(z[i], c.expected_z);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Systems, PointReprojectionCases,
    testing::Values(
        ReprojectionCase{"utm_to_geographic", "EPSG:32633", "EPSG:4326", 500000, 5000000, 100, 14.999999999999982,
                         45.153477183356024, 100, 5, false},
        ReprojectionCase{"geographic_to_utm", "EPSG:4326", "EPSG:32633", 15, 45, 10, 500000.0000000013,
                         4982950.400226552, 10, -5, false},
        ReprojectionCase{"between_grids", "EPSG:32632", "EPSG:25832", 500000, 5500000, 50, 500000.0,
                         5499999.999877032, 50, 0, false},
        ReprojectionCase{"compound_to_geographic_3d", "EPSG:25832+5783", "EPSG:4979", 500000, 5500000, 50, 9.0,
                         49.65254292355683, 50, 5, true}),
    [](const testing::TestParamInfo<ReprojectionCase>& info) { return std::string(info.param.name); });

TEST(PointReprojection, SaysWhichSideCannotBeRead) {
    std::string why;
    EXPECT_EQ(PointReprojection::make("EPSG:32633", "EPSG:99999999", why), nullptr);
    EXPECT_EQ(why, "the target coordinate system cannot be read");
    // The string still holds the target message, so this failure must replace it.
    EXPECT_EQ(PointReprojection::make("garbage", "EPSG:4326", why), nullptr);
    EXPECT_EQ(why, "the source coordinate system cannot be read");
}

}  // namespace
}  // namespace tavrine
