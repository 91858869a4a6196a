// Every chunk layout a KVR file can have, read back point by point and
// compared with the records the points were coded from.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kvr_test_points.h"

namespace tavrine {
namespace {

struct Layout {
    const char* name;
    uint16_t compressor;
    uint32_t chunk_size;
    std::optional<std::vector<uint32_t>> chunk_points;  // how the points are cut
    ChunkTableMode table_mode = ChunkTableMode::normal;
    uint32_t table_version = 0;
    // The table lists only this many chunks (a file with more chunks than
    // its table).
    std::optional<size_t> listed_chunks;
};

struct Items {
    uint8_t format;
    uint16_t version;
    size_t extra_bytes;
};

constexpr size_t kPoints = 300;

// Varying chunk sizes, all different, so that a reader giving every chunk the
// first chunk's count (or the wrong chunk's) goes wrong at once.
const std::vector<uint32_t> kVarying = {3, 1, 40, 17, 2, 100, 60, 77};

const Layout kLayouts[] = {
    {"compressor1", 1, 0, std::nullopt, ChunkTableMode::normal, 0, std::nullopt},
    {"fixed50", 2, 50, std::nullopt, ChunkTableMode::normal, 0, std::nullopt},
    {"fixed1", 2, 1, std::nullopt, ChunkTableMode::normal, 0, std::nullopt},
    {"fixed_larger_than_file", 2, 50000, std::nullopt, ChunkTableMode::normal, 0, std::nullopt},
    {"varying0", 2, 0, kVarying, ChunkTableMode::normal, 0, std::nullopt},
    {"varyingFFFFFFFF", 2, 0xFFFFFFFF, kVarying, ChunkTableMode::normal, 0, std::nullopt},
    {"fixed_table_at_end", 2, 64, std::nullopt, ChunkTableMode::at_end, 0, std::nullopt},
    {"varying_table_at_end", 2, 0, kVarying, ChunkTableMode::at_end, 0, std::nullopt},
    // 300 chunks of one point: the learned starts outgrow their first 256.
    {"fixed1_no_table", 2, 1, std::nullopt, ChunkTableMode::none, 0, std::nullopt},
    {"fixed40_no_table", 2, 40, std::nullopt, ChunkTableMode::none, 0, std::nullopt},
    {"fixed_table_version1", 2, 30, std::nullopt, ChunkTableMode::normal, 1, std::nullopt},
    // Without a table, chunks of unknown size are read as one chunk.
    {"varying_one_chunk_no_table", 2, 0, std::vector<uint32_t>{kPoints}, ChunkTableMode::none, 0, std::nullopt},
    {"varying_one_chunk_table_version1", 2, 0, std::vector<uint32_t>{kPoints}, ChunkTableMode::normal, 3,
     std::nullopt},
    {"fixed_empty_table", 2, 25, std::nullopt, ChunkTableMode::normal, 0, 0},
    {"fixed_table_lists_fewer", 2, 45, std::nullopt, ChunkTableMode::normal, 0, 2},
    // The unlisted last chunk has no known count: read to the end.
    {"varying_table_lists_all_but_last", 2, 0, kVarying, ChunkTableMode::normal, 0, 7},
    {"varying_empty_table_one_chunk", 2, 0, std::vector<uint32_t>{kPoints}, ChunkTableMode::normal, 0, 0},
};

const Items kItems[] = {
    {0, 1, 0}, {0, 2, 0}, {1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {3, 1, 2}, {3, 2, 0}, {4, 1, 0}, {5, 2, 3},
};

KvrFileBuilder builder_for(const Layout& layout, const Items& items) {
    KvrFileBuilder b(items.format, items.version, items.format >= 4 ? 3 : 2);
    b.las.points = test::walk_points(kPoints, 17 + items.format, items.extra_bytes);
    b.descriptor.compressor = layout.compressor;
    b.descriptor.chunk_size = layout.chunk_size;
    b.chunk_points = layout.chunk_points;
    b.table_mode = layout.table_mode;
    b.table_version = layout.table_version;
    return b;
}

// The table of the file as built, cut to its first `count` entries.
std::vector<ChunkTableEntry> listed_entries(const KvrLayout& kvr, size_t count) {
    std::vector<ChunkTableEntry> entries;
    for (size_t i = 0; i < count; ++i) {
        const int64_t end = i + 1 < kvr.chunk_starts.size() ? kvr.chunk_starts[i + 1] : kvr.table_start;
        entries.push_back({kvr.chunk_points[i], end - kvr.chunk_starts[i]});
    }
    return entries;
}

KvrLayout build(const Layout& layout, const Items& items) {
    KvrFileBuilder b = builder_for(layout, items);
    if (!layout.listed_chunks) return b.build();
    b.table_entries = listed_entries(b.build(), *layout.listed_chunks);
    return b.build();
}

class CompressedLayout : public testing::TestWithParam<std::tuple<Layout, Items>> {};

TEST_P(CompressedLayout, ReadsEveryPointAsCoded) {
    const auto& [layout, items] = GetParam();
    const KvrFileBuilder b = builder_for(layout, items);
    const KvrLayout kvr = build(layout, items);
    const auto records = test::records_of(b);

    test::KvrReading reading(kvr);
    ASSERT_TRUE(reading.open(kvr.point_data_start));
    for (size_t i = 0; i < records.size(); ++i) {
        ASSERT_TRUE(reading.read()) << "point " << i;
        ASSERT_EQ(std::vector<uint8_t>(reading.record().begin(), reading.record().end()), records[i])
            << "point " << i;
    }
    EXPECT_TRUE(reading.reader().done());
}

std::string layout_name(const testing::TestParamInfo<std::tuple<Layout, Items>>& info) {
    const auto& [layout, items] = info.param;
    return std::string(layout.name) + "_format" + std::to_string(items.format) + "_v" +
           std::to_string(items.version) + (items.extra_bytes ? "_extra" : "");
}

INSTANTIATE_TEST_SUITE_P(AllLayouts, CompressedLayout,
                         testing::Combine(testing::ValuesIn(kLayouts), testing::Values(kItems[1], kItems[5])),
                         layout_name);
INSTANTIATE_TEST_SUITE_P(AllItems, CompressedLayout,
                         testing::Combine(testing::Values(kLayouts[1], kLayouts[4]), testing::ValuesIn(kItems)),
                         layout_name);

// Tiny files: a single point (a chunk of one point still carries the four
// bytes the decoder starts on) and chunks that end exactly at the last point.
TEST(CompressedLayoutEdges, SinglePointAndExactChunks) {
    struct Case {
        size_t points;
        uint16_t compressor;
        uint32_t chunk_size;
    };
    for (const Case c : {Case{1, 1, 0}, Case{1, 2, 1}, Case{1, 2, 50000}, Case{100, 2, 25}, Case{2, 2, 1}}) {
        SCOPED_TRACE(testing::Message() << c.points << " points, compressor " << c.compressor << ", chunk size "
                                        << c.chunk_size);
        KvrFileBuilder b(1, 2);
        b.las.points = test::walk_points(c.points, 5);
        b.descriptor.compressor = c.compressor;
        b.descriptor.chunk_size = c.chunk_size;
        const KvrLayout kvr = b.build();
        const auto records = test::records_of(b);
        test::KvrReading reading(kvr);
        ASSERT_TRUE(reading.open(kvr.point_data_start));
        for (size_t i = 0; i < records.size(); ++i) {
            ASSERT_TRUE(reading.read());
            ASSERT_EQ(std::vector<uint8_t>(reading.record().begin(), reading.record().end()), records[i]);
        }
        if (c.compressor == 1) {
            EXPECT_EQ(kvr.chunk_starts.size(), 1u);
        }
    }
}

}  // namespace
}  // namespace tavrine
