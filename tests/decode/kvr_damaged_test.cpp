// Truncated KVR files and damaged chunk tables: the reader delivers the
// points it can read exactly, then fails its read; it never reads out of
// bounds, loops without end or sizes an allocation from a damaged count.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kvr_test_points.h"

namespace tavrine {
namespace {

using Records = std::vector<std::vector<uint8_t>>;

// Reads up to `limit` points and returns how many were read before the
// first failure; every point read must be the record it was coded from
// when `exact` is set.
size_t read_until_failure(test::KvrReading& reading, const Records& records, bool exact) {
    size_t count = 0;
    while (count < records.size() && reading.read()) {
        if (exact) {
            EXPECT_EQ(std::vector<uint8_t>(reading.record().begin(), reading.record().end()), records[count])
                << "point " << count;
        }
        ++count;
    }
    return count;
}

struct Sweep {
    const char* name;
    uint16_t compressor;
    uint32_t chunk_size;
    ChunkTableMode table_mode;
};

const Sweep kSweeps[] = {
    {"compressor1", 1, 0, ChunkTableMode::normal},
    {"fixed7", 2, 7, ChunkTableMode::normal},
    {"fixed1_table_at_end", 2, 1, ChunkTableMode::at_end},
    {"fixed5_no_table", 2, 5, ChunkTableMode::none},
};

class TruncationSweep : public testing::TestWithParam<Sweep> {};

// Every prefix of the point data: the reader opens when the chunk table
// offset is there, and delivers an exact prefix of the points that grows
// with the prefix of the file, up to all of them.
TEST_P(TruncationSweep, EveryPrefixDeliversExactPointsThenFails) {
    const Sweep& sweep = GetParam();
    KvrFileBuilder b(1, 2);
    b.las.points = test::walk_points(30, 3);
    b.descriptor.compressor = sweep.compressor;
    b.descriptor.chunk_size = sweep.chunk_size;
    b.table_mode = sweep.table_mode;
    const KvrLayout full = b.build();
    const Records records = test::records_of(b);
    const int64_t offset_bytes = sweep.compressor == 2 ? 8 : 0;

    size_t previous = 0;
    for (size_t cut = static_cast<size_t>(full.point_data_start); cut <= full.bytes.size(); ++cut) {
        SCOPED_TRACE(testing::Message() << "file cut to " << cut << " bytes");
        KvrLayout cut_file = full;
        cut_file.bytes.resize(cut);
        test::KvrReading reading(cut_file);
        const bool opened = reading.open(full.point_data_start);
        ASSERT_EQ(opened, static_cast<int64_t>(cut) >= full.point_data_start + offset_bytes);
        if (!opened) continue;
        const size_t count = read_until_failure(reading, records, true);
        EXPECT_GE(count, previous);
        previous = count;
        if (count < records.size()) {
            // Once out of data, it stays out of data.
            EXPECT_FALSE(reading.read());
        }
    }
    EXPECT_EQ(previous, records.size());
}

INSTANTIATE_TEST_SUITE_P(Layouts, TruncationSweep, testing::ValuesIn(kSweeps),
                         [](const testing::TestParamInfo<Sweep>& info) { return std::string(info.param.name); });

// The two places a cut can fall, with the points each must leave.
TEST(TruncatedKvr, EndsInsideRawFirstPointOrInsideCodedData) {
    KvrFileBuilder b(3, 1);
    b.las.points = test::walk_points(50, 8);
    b.descriptor.chunk_size = 10;
    const KvrLayout full = b.build();
    const Records records = test::records_of(b);
    const size_t record_length = records[0].size();

    struct Cut {
        const char* where;
        size_t bytes;
        size_t least;  // points that must be delivered
        size_t most;
    };
    const Cut cuts[] = {
        {"inside the raw first point of chunk 2", static_cast<size_t>(full.chunk_starts[2]) + record_length / 2,
         20, 20},
        // The raw point alone is no point: starting the decoder on the
        // chunk's coded data needs its first 4 bytes.
        {"right after the raw first point of chunk 2", static_cast<size_t>(full.chunk_starts[2]) + record_length,
         20, 20},
        {"4 bytes after the raw first point of chunk 2",
         static_cast<size_t>(full.chunk_starts[2]) + record_length + 4, 21, 22},
        {"inside the coded data of chunk 3",
         static_cast<size_t>(full.chunk_starts[3] + full.chunk_starts[4]) / 2 + record_length / 2, 31, 39},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.where);
        KvrLayout cut_file = full;
        cut_file.bytes.resize(cut.bytes);
        test::KvrReading reading(cut_file);
        ASSERT_TRUE(reading.open(full.point_data_start));
        const size_t count = read_until_failure(reading, records, true);
        EXPECT_GE(count, cut.least);
        EXPECT_LE(count, cut.most);
    }
}

// Damaged chunk tables. Sequential reading needs only the point counts, so
// with a fixed chunk size it still delivers every point exactly; seeking then
// may give wrong points but stays in bounds and ends.
struct Damage {
    const char* name;
    uint32_t chunk_size;  // 0: chunks of varying size
    std::function<void(KvrFileBuilder&, const KvrLayout&)> damage;
    std::function<void(std::vector<uint8_t>&, const KvrLayout&)> patch;
    bool reads_all_exactly;
};

std::vector<ChunkTableEntry> true_entries(const KvrLayout& kvr) {
    std::vector<ChunkTableEntry> entries;
    for (size_t i = 0; i < kvr.chunk_starts.size(); ++i) {
        const int64_t end = i + 1 < kvr.chunk_starts.size() ? kvr.chunk_starts[i + 1] : kvr.table_start;
        entries.push_back({kvr.chunk_points[i], end - kvr.chunk_starts[i]});
    }
    return entries;
}

void set_lengths(KvrFileBuilder& b, const KvrLayout& kvr, int64_t length) {
    std::vector<ChunkTableEntry> entries = true_entries(kvr);
    for (ChunkTableEntry& e : entries) e.byte_length = length;
    b.table_entries = entries;
}

void set_counts(KvrFileBuilder& b, const KvrLayout& kvr, std::vector<uint32_t> counts) {
    std::vector<ChunkTableEntry> entries = true_entries(kvr);
    for (size_t i = 0; i < entries.size() && i < counts.size(); ++i) entries[i].point_count = counts[i];
    b.table_entries = entries;
}

void patch_i64(std::vector<uint8_t>& bytes, size_t at, int64_t value) {
    for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

const Damage kDamages[] = {
    {"negative_lengths", 20, [](KvrFileBuilder& b, const KvrLayout& k) { set_lengths(b, k, -100000); }, nullptr,
     true},
    {"huge_lengths", 20, [](KvrFileBuilder& b, const KvrLayout& k) { set_lengths(b, k, 0x7FFFFFFF); }, nullptr,
     true},
    {"zero_lengths", 20, [](KvrFileBuilder& b, const KvrLayout& k) { set_lengths(b, k, 0); }, nullptr, true},
    // A count no file of this size can hold must not size the arrays.
    {"count_of_four_billion", 20, [](KvrFileBuilder& b, const KvrLayout&) { b.table_count = 0xFFFFFFF0; },
     nullptr, true},
    {"count_larger_than_coded", 20, [](KvrFileBuilder& b, const KvrLayout&) { b.table_count = 9; }, nullptr,
     true},
    {"varying_count_of_four_billion", 0, [](KvrFileBuilder& b, const KvrLayout&) { b.table_count = 0xFFFFFFF0; },
     nullptr, false},
    {"varying_counts_too_large", 0,
     [](KvrFileBuilder& b, const KvrLayout& k) { set_counts(b, k, {20, 1000000, 0xFFFFFFFF, 3}); }, nullptr,
     false},
    {"varying_counts_zero", 0, [](KvrFileBuilder& b, const KvrLayout& k) { set_counts(b, k, {0, 0, 0, 0, 0}); },
     nullptr, false},
    {"varying_negative_lengths", 0, [](KvrFileBuilder& b, const KvrLayout& k) { set_lengths(b, k, -7); },
     nullptr, true},
    {"offset_beyond_file", 20,
     [](KvrFileBuilder& b, const KvrLayout& k) { b.table_offset = static_cast<int64_t>(k.bytes.size()) + 5000; },
     nullptr, true},
    {"offset_negative", 20, [](KvrFileBuilder& b, const KvrLayout&) { b.table_offset = -5; }, nullptr, true},
    {"offset_at_first_chunk", 20,
     [](KvrFileBuilder& b, const KvrLayout& k) { b.table_offset = k.point_data_start + 8; }, nullptr, true},
    {"offset_at_header", 20, [](KvrFileBuilder& b, const KvrLayout&) { b.table_offset = 0; }, nullptr, true},
    {"real_offset_at_end_beyond_file", 20,
     [](KvrFileBuilder& b, const KvrLayout&) { b.table_mode = ChunkTableMode::at_end; },
     [](std::vector<uint8_t>& bytes, const KvrLayout&) { patch_i64(bytes, bytes.size() - 8, INT64_MAX); }, true},
    {"table_bytes_scrambled", 0, nullptr,
     [](std::vector<uint8_t>& bytes, const KvrLayout& k) {
         for (size_t i = static_cast<size_t>(k.table_start) + 8; i < bytes.size(); ++i)
             bytes[i] = static_cast<uint8_t>(bytes[i] * 31 + 7);
     },
     false},
};

class DamagedTable : public testing::TestWithParam<Damage> {};

TEST_P(DamagedTable, ReadsWhatItCanAndEnds) {
    const Damage& damage = GetParam();
    KvrFileBuilder b(1, 2);
    b.las.points = test::walk_points(100, 21);
    b.descriptor.chunk_size = damage.chunk_size;
    if (damage.chunk_size == 0) b.chunk_points = std::vector<uint32_t>{20, 5, 40, 1, 34};
    const Records records = test::records_of(b);
    if (damage.damage) damage.damage(b, b.build());
    KvrLayout kvr = b.build();
    if (damage.patch) damage.patch(kvr.bytes, kvr);

    test::KvrReading reading(kvr);
    ASSERT_TRUE(reading.open(kvr.point_data_start));
    const size_t count = read_until_failure(reading, records, damage.reads_all_exactly);
    if (damage.reads_all_exactly) {
        EXPECT_EQ(count, records.size());
    }

    // Seeks on the damaged table: they must return, and reading on from them
    // must end within the file's points.
    uint64_t next = count;
    for (const uint64_t target : {0u, 99u, 50u, 21u, 19u, 75u}) {
        reading.seek(next, target);
        next = target;
        for (int k = 0; k < 3 && reading.read(); ++k) ++next;
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, DamagedTable, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// A stream that cannot seek: no table is read, fixed-size chunks are still
// found by their counts, and seeking fails.
class ForwardOnlyStream final : public ByteStreamInMemory {
public:
    using ByteStreamInMemory::ByteStreamInMemory;
    bool can_seek() const override { return false; }
    bool seek_from_end(int64_t) override { return false; }
};

TEST(CompressedStreamWithoutSeeking, ReadsFixedChunksInOrderAndCannotSeek) {
    KvrFileBuilder b(3, 2);
    b.las.points = test::walk_points(60, 4);
    b.descriptor.chunk_size = 13;
    const KvrLayout kvr = b.build();
    const Records records = test::records_of(b);

    ForwardOnlyStream stream(kvr.bytes);
    stream.seek_to(kvr.point_data_start);
    PointItemReader reader;
    ASSERT_TRUE(reader.configure(kvr.descriptor.items, &kvr.descriptor));
    ASSERT_TRUE(reader.init(&stream));
    std::vector<uint8_t> record(records[0].size());
    std::vector<uint8_t*> places;
    size_t offset = 0;
    for (const CompressionItem& item : kvr.descriptor.items) {
        places.push_back(record.data() + offset);
        offset += item.size;
    }
    for (size_t i = 0; i < records.size(); ++i) {
        ASSERT_TRUE(reader.read(places));
        ASSERT_EQ(record, records[i]) << "point " << i;
    }
    EXPECT_FALSE(reader.seek(60, 3));
    EXPECT_TRUE(reader.done());
}

}  // namespace
}  // namespace tavrine
