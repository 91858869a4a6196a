// A read of any range of points, on any number of threads, holds exactly the
// points a read of the whole file on one thread holds there: inside a unit,
// across units, at their ends, one after the other on the same reader.

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library_fixtures.h"

namespace tavrine {
namespace {

using test::ColumnArrays;
using test::TempDir;

struct Range {
    uint64_t first;
    uint64_t count;
};

struct RangeFile {
    const char* name;
    std::string file_name;
    std::function<std::vector<uint8_t>()> build;
    std::vector<Range> ranges;
};

// 1000 points in chunks of 50.
std::vector<uint8_t> kvr_in_chunks_of_50() {
    KvrFileBuilder b(3, 2);
    b.las.points = test::varied_points(1000, 5);
    b.descriptor.chunk_size = 50;
    return b.build().bytes;
}

// Chunks of 50, 1, 120 and 29 points.
std::vector<uint8_t> kvr_in_chunks_of_every_size() {
    KvrFileBuilder b(1, 2);
    b.las.points = test::varied_points(200, 6, 2);
    b.descriptor.chunk_size = 0;
    b.chunk_points = std::vector<uint32_t>{50, 1, 120, 29};
    return b.build().bytes;
}

// 10,000 records: runs of 4,096, 4,096 and 1,808.
std::vector<uint8_t> las_of_three_runs() {
    LasFileBuilder b(4, 7);
    b.points = test::varied_points(10'000, 8);
    return b.build();
}

const RangeFile kFiles[] = {
    {"kvr_chunks_of_50", "f.kvr", kvr_in_chunks_of_50,
     {{0, 1000}, {10, 20}, {0, 50}, {40, 30}, {49, 2}, {50, 50}, {120, 700}, {100, 900}, {950, 50}, {999, 1},
      {300, 0}, {1000, 0}}},
    {"kvr_chunks_of_every_size", "f.kvr", kvr_in_chunks_of_every_size,
     {{0, 200}, {50, 1}, {49, 3}, {51, 120}, {60, 140}, {171, 29}, {199, 1}}},
    {"las_of_three_runs", "f.las", las_of_three_runs,
     {{0, 10'000}, {4000, 200}, {4096, 4096}, {4095, 4098}, {8000, 2000}, {1, 9998}, {9999, 1}}},
};

class Ranges : public testing::TestWithParam<RangeFile> {};

TEST_P(Ranges, EveryThreadCountHoldsTheOneThreadPoints) {
    TempDir dir;
    const std::string path = dir.file(GetParam().file_name);
    ASSERT_TRUE(test::write_bytes(path, GetParam().build()));
    const test::ReadOutcome whole = test::read_file(path, 1);
    ASSERT_TRUE(whole.complete) << whole.message;

    for (unsigned threads : {1u, 2u, 8u}) {
        // One reader for all ranges: each read stands on its own, whatever
        // was read before.
        Reader reader = Reader::open(path, {.threads = threads});
        for (const Range& range : GetParam().ranges) {
            SCOPED_TRACE(testing::Message() << threads << " threads, points " << range.first << " + " << range.count);
            const test::ReadOutcome part = test::read_range(reader, range.first, range.count);
            ASSERT_TRUE(part.complete) << part.message;
            EXPECT_TRUE(part.arrays == whole.arrays.slice(range.first, range.count));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, Ranges, testing::ValuesIn(kFiles),
                         [](const testing::TestParamInfo<RangeFile>& info) { return std::string(info.param.name); });

// Only the columns asked for are written; nothing before or after them.
TEST(ReaderRead, WritesOnlyTheColumnsAndPointsAskedFor) {
    TempDir dir;
    const std::string path = dir.file("f.kvr");
    ASSERT_TRUE(test::write_bytes(path, kvr_in_chunks_of_50()));
    const test::ReadOutcome whole = test::read_file(path, 1);
    Reader reader = Reader::open(path, {.threads = 4});
    std::vector<int32_t> z(302, -7);
    std::vector<uint16_t> green(302, 7);
    reader.read(140, 300, {.z = std::span(z).subspan(1, 300), .green = std::span(green).subspan(1, 300)});
    EXPECT_EQ(z.front(), -7);
    EXPECT_EQ(z.back(), -7);
    EXPECT_EQ(green.front(), 7);
    EXPECT_EQ(green.back(), 7);
    EXPECT_EQ(std::vector<int32_t>(z.begin() + 1, z.end() - 1), whole.arrays.slice(140, 300).z);
    EXPECT_EQ(std::vector<uint16_t>(green.begin() + 1, green.end() - 1), whole.arrays.slice(140, 300).green);
}

// Wrong use fails before anything is written, and the reader still reads.
TEST(ReaderRead, RefusesRangesAndColumnsThatDoNotFit) {
    TempDir dir;
    const std::string path = dir.file("f.kvr");
    ASSERT_TRUE(test::write_bytes(path, kvr_in_chunks_of_50()));  // format 3: no NIR, no wave packet
    Reader reader = Reader::open(path);
    std::vector<int32_t> x(100, -1);
    std::vector<uint16_t> nir(100);
    std::vector<uint8_t> extra(100);
    struct Case {
        const char* what;
        uint64_t first, count;
        PointBuffers buffers;
        bool out_of_range;
    };
    const Case cases[] = {
        {"past the end", 990, 11, {.x = x}, true},
        {"first past the end", 1001, 0, {}, true},
        {"a count that wraps around", 10, ~uint64_t{0}, {.x = x}, true},
        {"a column too short", 0, 101, {.x = x}, false},
        {"a column the format lacks", 0, 10, {.nir = nir}, false},
        {"extra bytes the points lack", 0, 10, {.extra_bytes = extra}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.out_of_range) {
            EXPECT_THROW(reader.read(c.first, c.count, c.buffers), std::out_of_range);
        } else {
            EXPECT_THROW(reader.read(c.first, c.count, c.buffers), std::invalid_argument);
        }
        EXPECT_EQ(x, std::vector<int32_t>(100, -1));
    }
    reader.read(900, 100, {.x = x});
    EXPECT_NE(x, std::vector<int32_t>(100, -1));
}

}  // namespace
}  // namespace tavrine
