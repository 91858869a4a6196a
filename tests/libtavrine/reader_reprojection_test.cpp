// A reader's points in another coordinate system: the same values on one
// thread or many, into plain arrays or records, and the refusals.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crs/coordinate_system.h"
#include "tavrine/error.h"
#include "tavrine/reader.h"
#include "tests/support/crs_fixtures.h"
#include "tests/support/kvr_file_builder.h"
#include "tests/support/temp_dir.h"

namespace tavrine {
namespace {

// Writes a grid of points in a projected system, reads it back in degrees and checks known points,
// thread counts and memory layouts. survey makes the file, with or without a coordinate system
// record, for both tests. The first test holds the later thread counts to the result of the first
// one; the second uses the file without a system to show which requests are refused. Both are
// skipped in a build without a coordinate library.
constexpr size_t kPoints = 50'000;

std::string survey(const test::TempDir& dir, bool with_system) {
    KvrFileBuilder b(1, 2);
    b.las.header.x_offset = 500000;
    b.las.header.y_offset = 5000000;
    if (with_system) {
        b.las.add_vlr({.user_id = "LASF_Projection", .record_id = 2112, .payload = test::wkt_payload(test::kUtm33Wkt)});
    }
    // A row holds 300 points: point 299 has raw x 29900 and y 0, and point 300 starts again at x 0
    // with y 100.
    for (size_t i = 0; i < kPoints; ++i)
        b.las.points.push_back({.x = static_cast<int32_t>(i % 300) * 100, .y = static_cast<int32_t>(i / 300) * 100,
                                .z = static_cast<int32_t>(i % 1000)});
    b.descriptor.chunk_size = 997;
    const std::vector<uint8_t> bytes = b.build().bytes;
    const std::string path = dir.file(with_system ? "utm.kvr" : "none.kvr");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

TEST(ReaderReprojection, GivesTheSameDegreesOnEveryThreadCountAndLayout) {
    if (!coordinate_systems_available()) GTEST_SKIP() << "no coordinate library in this build";
    test::TempDir dir;
    const std::string path = survey(dir, true);
    std::vector<double> first_x, first_y;
    for (const unsigned threads : {1u, 2u, 8u}) {
        SCOPED_TRACE(threads);
        Reader reader = Reader::open(path, {.threads = threads, .to_crs = "EPSG:4326"});
        std::vector<double> x(kPoints), y(kPoints), z(kPoints);
        std::vector<int32_t> raw_x(kPoints);
        reader.read(0, kPoints, {.X = raw_x, .x = x, .y = y, .z = z});
        EXPECT_EQ(raw_x[299], 29900);  // the stored integers stay
        // Raw x 0 plus the offset gives easting 500000, the central meridian of UTM zone 33, hence
        // 15 degrees.
        EXPECT_NEAR(x[0], 15.0, 1e-9);
        EXPECT_NEAR(y[0], 45.153477183356024, 1e-12);
        EXPECT_DOUBLE_EQ(z[999], 9.99);
        // The one-thread pass fills these, so 2 and 8 threads must match it exactly, not just
        // closely.
        if (first_x.empty()) {
            first_x = x;
            first_y = y;
        }
        EXPECT_EQ(x, first_x);
        EXPECT_EQ(y, first_y);
        // Records of x, y, z side by side, as a structured array lays them.
        std::vector<double> records(3 * kPoints);
        const std::span<double> all(records);
        // The spans begin one double apart and step 24 bytes, so point i fills records[3 * i] to
        // records[3 * i + 2].
        reader.read(0, kPoints, {.x = all, .y = all.subspan(1), .z = all.subspan(2), .record_stride = 24});
        for (size_t i = 0; i < kPoints; i += 4999) {
            EXPECT_EQ(records[3 * i], first_x[i]);
            EXPECT_EQ(records[3 * i + 1], first_y[i]);
        }
    }
}

TEST(ReaderReprojection, RefusesWhatItCannotTransform) {
    if (!coordinate_systems_available()) GTEST_SKIP() << "no coordinate library in this build";
    test::TempDir dir;
    const std::string none = survey(dir, false);
    EXPECT_THROW(static_cast<void>(Reader::open(none, {.to_crs = "EPSG:4326"})), Error);
    // A source system without a target is a wrong argument, whatever the file holds.
    EXPECT_THROW(static_cast<void>(Reader::open(none, {.from_crs = "EPSG:32633"})), std::invalid_argument);
    Reader reader = Reader::open(none, {.to_crs = "EPSG:4326", .from_crs = "EPSG:32633"});
    std::vector<double> x(10);
    // Longitude and latitude each depend on both x and y, so x without y is refused.
    EXPECT_THROW(reader.read(0, 10, {.x = x}), std::invalid_argument);
}

}  // namespace
}  // namespace tavrine
