// A read of any range of points, on any number of threads, holds exactly the
// points a read of the whole file on one thread holds there: inside a unit,
// across units, at their ends, one after the other on the same reader.

#include <cstring>
#include <functional>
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
    // Whether a read from any point holds what a read from the first holds
    // there. Not where the table lists fewer chunks than there are: the one
    // reader finds the others by reading on, and where its seek then lands
    // depends on how far it has read before.
    bool reads_as_from_the_start = true;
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

// Layouts that leave part or all of a file to the one reader: one endless
// chunk, no chunk table, an empty chunk, a table that lists too few points
// (the builder writes lengths of 0 for them, so the points end early).
std::vector<uint8_t> kvr_shaped(const std::function<void(KvrFileBuilder&)>& shape) {
    KvrFileBuilder b(2, 2);
    b.las.points = test::varied_points(300, 7);
    b.descriptor.chunk_size = 40;
    shape(b);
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
    {"kvr_one_endless_chunk", "f.kvr", [] { return kvr_shaped([](KvrFileBuilder& b) { b.descriptor.compressor = 1; }); },
     {{0, 300}, {10, 200}, {299, 1}}},
    {"kvr_without_table", "f.kvr",
     [] { return kvr_shaped([](KvrFileBuilder& b) { b.table_mode = ChunkTableMode::none; }); },
     {{0, 300}, {39, 2}, {120, 180}}},
    {"kvr_with_an_empty_chunk", "f.kvr",
     [] {
         return kvr_shaped([](KvrFileBuilder& b) {
             b.descriptor.chunk_size = 0;
             b.chunk_points = std::vector<uint32_t>{100, 0, 120, 80};
         });
     },
     {{0, 300}, {99, 2}, {150, 150}}},
    {"kvr_table_lists_too_few_points", "f.kvr",
     [] {
         return kvr_shaped([](KvrFileBuilder& b) {
             b.descriptor.chunk_size = 0;
             b.chunk_points = std::vector<uint32_t>{75, 75, 75, 75};
             b.table_entries = std::vector<ChunkTableEntry>{{75, 0}, {75, 0}};
         });
     },
     {{0, 291}, {70, 10}, {140, 20}, {200, 91}},  // the points end after 291
     false},
    {"kvr_table_lists_four_of_six_chunks", "f.kvr",
     [] {
         return kvr_shaped([](KvrFileBuilder& b) {
             b.descriptor.chunk_size = 0;
             b.chunk_points = std::vector<uint32_t>{50, 50, 50, 50, 50, 50};
             b.table_entries = std::vector<ChunkTableEntry>{{50, 0}, {50, 0}, {50, 0}, {50, 0}};
         });
     },
     {{0, 100}, {180, 20}, {20, 100}, {0, 250}, {210, 30}, {120, 100}, {100, 50}},
     false},
    {"las_of_three_runs", "f.las", las_of_three_runs,
     {{0, 10'000}, {4000, 200}, {4096, 4096}, {4095, 4098}, {8000, 2000}, {1, 9998}, {9999, 1}}},
};

class Ranges : public testing::TestWithParam<RangeFile> {};

TEST_P(Ranges, EveryThreadCountHoldsTheOneThreadPoints) {
    TempDir dir;
    const std::string path = dir.file(GetParam().file_name);
    ASSERT_TRUE(test::write_bytes(path, GetParam().build()));
    // The ranges lie before where the points end, when they end early.
    const test::ReadOutcome whole = test::read_file(path, 1);

    Reader one_thread = Reader::open(path, {.threads = 1});
    std::vector<test::ReadOutcome> one_thread_parts;
    for (const Range& range : GetParam().ranges)
        one_thread_parts.push_back(test::read_range(one_thread, range.first, range.count));
    for (unsigned threads : {1u, 2u, 8u}) {
        // One reader for all ranges: each read stands on its own, whatever
        // was read before.
        Reader reader = Reader::open(path, {.threads = threads});
        for (size_t r = 0; r < GetParam().ranges.size(); ++r) {
            const Range& range = GetParam().ranges[r];
            SCOPED_TRACE(testing::Message() << threads << " threads, points " << range.first << " + " << range.count);
            ASSERT_LE(range.first + range.count, whole.points_read) << whole.message;
            const test::ReadOutcome part = test::read_range(reader, range.first, range.count);
            ASSERT_TRUE(part.complete) << part.message;
            if (GetParam().reads_as_from_the_start) {
                EXPECT_TRUE(part.arrays == whole.arrays.slice(range.first, range.count));
            } else {
                // The same reads in the same order.
                EXPECT_TRUE(part.arrays == one_thread_parts[r].arrays);
            }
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
    reader.read(140, 300, {.Z = std::span(z).subspan(1, 300), .green = std::span(green).subspan(1, 300)});
    EXPECT_EQ(z.front(), -7);
    EXPECT_EQ(z.back(), -7);
    EXPECT_EQ(green.front(), 7);
    EXPECT_EQ(green.back(), 7);
    EXPECT_EQ(std::vector<int32_t>(z.begin() + 1, z.end() - 1), whole.arrays.slice(140, 300).Z);
    EXPECT_EQ(std::vector<uint16_t>(green.begin() + 1, green.end() - 1), whole.arrays.slice(140, 300).green);
}

// Fields of packed records, as a structured array lays them out: odd
// offsets and a stride that is no multiple of any field's size.
TEST(ReaderRead, FillsTheFieldsOfRecordsInPlace) {
    TempDir dir;
    const std::string path = dir.file("f.kvr");
    ASSERT_TRUE(test::write_bytes(path, kvr_in_chunks_of_50()));
    const test::ReadOutcome whole = test::read_file(path, 1);
    constexpr size_t kStride = 23;  // x at 1, gps_time at 5, green at 13, classification at 15
    for (const unsigned threads : {1u, 2u, 8u}) {
        SCOPED_TRACE(threads);
        Reader reader = Reader::open(path, {.threads = threads});
        std::vector<unsigned char> records(kStride * 301, 0xAB);
        PointBuffers buffers{.record_stride = kStride};
        buffers.bind(Field::X, records.data() + 1, 300);
        buffers.bind(Field::gps_time, records.data() + 5, 300);
        buffers.bind(Field::green, records.data() + 13, 300);
        buffers.bind(Field::printed_classification, records.data() + 15, 300);
        reader.read(140, 300, buffers);
        const auto expected = whole.arrays.slice(140, 300);
        for (size_t i = 0; i < 300; ++i) {
            const unsigned char* record = records.data() + i * kStride;
            int32_t x;
            double gps_time;
            uint16_t green;
            std::memcpy(&x, record + 1, 4);
            std::memcpy(&gps_time, record + 5, 8);
            std::memcpy(&green, record + 13, 2);
            ASSERT_EQ(x, expected.X[i]) << i;
            ASSERT_EQ(std::memcmp(&gps_time, &expected.gps_time[i], 8), 0) << i;
            ASSERT_EQ(green, expected.green[i]) << i;
            ASSERT_EQ(record[15], expected.printed_classification[i]) << i;
            // Bytes of no field stay as they were.
            ASSERT_EQ(record[0], 0xAB);
            ASSERT_EQ(record[16], 0xAB);
        }
        EXPECT_EQ(records[kStride * 300], 0xAB);
    }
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
        {"past the end", 990, 11, {.X = x}, true},
        {"first past the end", 1001, 0, {}, true},
        {"a count that wraps around", 10, ~uint64_t{0}, {.X = x}, true},
        {"a column too short", 0, 101, {.X = x}, false},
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
    reader.read(900, 100, {.X = x});
    EXPECT_NE(x, std::vector<int32_t>(100, -1));
}

// Each column the file holds is checked under its own name: one a point
// short is refused before any point is stored, whichever field it is.
TEST(ReaderRead, RefusesEachColumnTooShortForTheRead) {
    TempDir dir;
    const std::string path = dir.file("f.kvr");
    ASSERT_TRUE(test::write_bytes(path, kvr_in_chunks_of_50()));
    Reader reader = Reader::open(path);
    for (const FieldInfo& info : reader.fields()) {
        SCOPED_TRACE(std::string(info.name));
        std::vector<unsigned char> storage(100 * value_size(info.type) * info.values_per_point, 0xAB);
        PointBuffers buffers;
        buffers.bind(info.field, storage.data(), 100 * info.values_per_point);
        EXPECT_THROW(reader.read(0, 101, buffers), std::invalid_argument);
        EXPECT_EQ(storage, std::vector<unsigned char>(storage.size(), 0xAB));
    }
}

}  // namespace
}  // namespace tavrine
