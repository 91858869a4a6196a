// Seeking in compressed files: forwards and backwards, inside a chunk and
// across chunks, to chunks whose start is known and to chunks still to be
// reached, for every kind of chunk table.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kvr_test_points.h"

namespace tavrine {
namespace {

struct SeekLayout {
    const char* name;
    uint16_t compressor;
    uint32_t chunk_size;
    std::optional<std::vector<uint32_t>> chunk_points;
    ChunkTableMode table_mode;
    uint32_t table_version;
    std::optional<size_t> listed_chunks;
};

constexpr size_t kPoints = 700;

const std::vector<uint32_t> kVarying = {90, 3, 1, 200, 56, 150, 100, 100};

const SeekLayout kSeekLayouts[] = {
    {"compressor1", 1, 0, std::nullopt, ChunkTableMode::normal, 0, std::nullopt},
    {"fixed100", 2, 100, std::nullopt, ChunkTableMode::normal, 0, std::nullopt},
    {"fixed1", 2, 1, std::nullopt, ChunkTableMode::normal, 0, std::nullopt},
    {"varying", 2, 0, kVarying, ChunkTableMode::normal, 0, std::nullopt},
    {"varying_table_at_end", 2, 0xFFFFFFFF, kVarying, ChunkTableMode::at_end, 0, std::nullopt},
    {"fixed_table_at_end", 2, 64, std::nullopt, ChunkTableMode::at_end, 0, std::nullopt},
    // Chunk starts learned while reading; 700 chunks outgrow 256 and 512.
    {"fixed1_no_table", 2, 1, std::nullopt, ChunkTableMode::none, 0, std::nullopt},
    {"fixed64_no_table", 2, 64, std::nullopt, ChunkTableMode::none, 0, std::nullopt},
    {"fixed64_table_version1", 2, 64, std::nullopt, ChunkTableMode::normal, 1, std::nullopt},
    {"fixed50_empty_table", 2, 50, std::nullopt, ChunkTableMode::normal, 0, 0},
    {"fixed50_table_lists_three", 2, 50, std::nullopt, ChunkTableMode::normal, 0, 3},
    {"varying_table_lists_all_but_last", 2, 0, kVarying, ChunkTableMode::normal, 0, 7},
};

// Targets that go forwards and backwards inside one chunk, across one chunk
// boundary, across many, to the first and the last point, to the point just
// read and to one far beyond the chunks already reached.
const uint64_t kTargets[] = {5, 5, 6, 93, 92, 0, 699, 94, 300, 299, 301, 600, 1, 650, 400, 699, 0, 256, 513, 255};

KvrLayout build(const SeekLayout& layout, std::vector<std::vector<uint8_t>>& records) {
    KvrFileBuilder b(3, 2);
    b.las.points = test::walk_points(kPoints, 99);
    b.descriptor.compressor = layout.compressor;
    b.descriptor.chunk_size = layout.chunk_size;
    b.chunk_points = layout.chunk_points;
    b.table_mode = layout.table_mode;
    b.table_version = layout.table_version;
    records = test::records_of(b);
    if (!layout.listed_chunks) return b.build();
    const KvrLayout full = b.build();
    std::vector<ChunkTableEntry> listed;
    for (size_t i = 0; i < *layout.listed_chunks; ++i)
        listed.push_back({full.chunk_points[i], full.chunk_starts[i + 1] - full.chunk_starts[i]});
    b.table_entries = listed;
    return b.build();
}

class CompressedSeek : public testing::TestWithParam<SeekLayout> {};

TEST_P(CompressedSeek, EverySeekYieldsItsTargetAndTheFollowingPoints) {
    std::vector<std::vector<uint8_t>> records;
    const KvrLayout kvr = build(GetParam(), records);
    test::KvrReading reading(kvr);
    ASSERT_TRUE(reading.open(kvr.point_data_start));

    uint64_t next = 0;
    for (const uint64_t target : kTargets) {
        SCOPED_TRACE(testing::Message() << "seek from " << next << " to " << target);
        ASSERT_TRUE(reading.seek(next, target));
        next = target;
        // The target and two more (where they exist), so that a seek that
        // lands right but leaves the chunk bookkeeping wrong shows too.
        for (int k = 0; k < 3 && next < records.size(); ++k, ++next) {
            ASSERT_TRUE(reading.read()) << "point " << next;
            ASSERT_EQ(std::vector<uint8_t>(reading.record().begin(), reading.record().end()), records[next])
                << "point " << next;
        }
    }
    // And on to the end from wherever the last seek left the reader.
    for (; next < records.size(); ++next) {
        ASSERT_TRUE(reading.read()) << "point " << next;
        ASSERT_EQ(std::vector<uint8_t>(reading.record().begin(), reading.record().end()), records[next])
            << "point " << next;
    }
}

INSTANTIATE_TEST_SUITE_P(AllTables, CompressedSeek, testing::ValuesIn(kSeekLayouts),
                         [](const testing::TestParamInfo<SeekLayout>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrine
