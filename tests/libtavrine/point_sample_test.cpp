// A file's sample for a picture: bounded, spread over the file, each run
// starting where a unit starts (a KVR chunk decoded once, from its start),
// and every point the one Reader::read gives there.

#include <algorithm>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library_fixtures.h"
#include "tavrine/point_sample.h"
#include "tavrine/point_units.h"

namespace tavrine {
namespace {

using test::TempDir;

struct SampleCase {
    const char* name;
    const char* file_name;
    std::function<std::vector<uint8_t>()> build;
    uint64_t max_points;
    size_t runs;           // the runs the sample reads
    uint64_t points;       // the points it holds
    bool from_unit_starts; // each run starts at a unit's first point and stays inside it
    const char* message = "";  // what the sample says of the file
};

std::vector<uint8_t> kvr(size_t points, uint32_t chunk_size, uint8_t format = 3) {
    KvrFileBuilder b(format, 2);
    b.las.points = test::varied_points(points, 11);
    b.descriptor.chunk_size = chunk_size;
    return b.build().bytes;
}

std::vector<uint8_t> las(size_t points, uint8_t format = 2) {
    LasFileBuilder b(2, format);
    b.points = test::varied_points(points, 12);
    return b.build();
}

const SampleCase kCases[] = {
    // 20 chunks of 50: the first 5 points of each.
    {"kvr_chunks_of_50", "f.kvr", [] { return kvr(1000, 50); }, 100, 20, 100, true},
    // Chunks of 50, 1, 120 and 29 points: 2 of each, 1 of the chunk of 1.
    {"kvr_chunks_of_every_size", "f.kvr",
     [] {
         KvrFileBuilder b(1, 2);
         b.las.points = test::varied_points(200, 6);
         b.descriptor.chunk_size = 0;
         b.chunk_points = std::vector<uint32_t>{50, 1, 120, 29};
         return b.build().bytes;
     },
     8, 4, 7, true},
    // 100 chunks of 10 for 30 points: one point of 30 chunks spread over them.
    {"kvr_more_chunks_than_points", "f.kvr", [] { return kvr(1000, 10); }, 30, 30, 30, true},
    // Records cost nothing to reach: 62 runs of 16 spread over 20,000.
    {"las_records", "f.las", [] { return las(20'000); }, 1000, 62, 62 * 16, false},
    // The header claims ten times the records the file holds: the runs
    // spread over those it holds, none reads beyond, and the end the runs
    // never reach is found and told as a conversion tells it.
    {"las_claiming_more_than_it_holds", "f.las",
     [] {
         LasFileBuilder b(2, 0);
         b.points = test::varied_points(5000, 13);
         b.header.number_of_point_records = 50'000;
         return b.build();
     },
     320, 20, 320, false, "WARNING: end-of-file after 5000 of 50000 points"},
    // More chunks than a sample starts: each costs its decoders' set-up
    // whatever it holds, so a file of one-point chunks gives a bounded few,
    // spread over all of them.
    {"kvr_more_chunks_than_a_sample_starts", "f.kvr", [] { return kvr(5000, 1); }, 4000, 2048, 2048, true},
    {"a_file_within_the_bound", "f.kvr", [] { return kvr(300, 50); }, 300, 1, 300, false},
    // Without a chunk table the chunks cannot be told apart: its first points.
    {"kvr_without_table", "f.kvr",
     [] {
         KvrFileBuilder b(3, 2);
         b.las.points = test::varied_points(500, 14);
         b.descriptor.chunk_size = 50;
         b.table_mode = ChunkTableMode::none;
         return b.build().bytes;
     },
     120, 1, 120, false},
    {"kvr_one_endless_chunk", "f.kvr",
     [] {
         KvrFileBuilder b(0, 2);
         b.las.points = test::varied_points(500, 15);
         b.descriptor.compressor = 1;
         return b.build().bytes;
     },
     50, 1, 50, false},
};

class Sampling : public testing::TestWithParam<SampleCase> {};

TEST_P(Sampling, IsBoundedSpreadAndReadAsTheReaderReadsIt) {
    const SampleCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file(c.file_name);
    ASSERT_TRUE(test::write_bytes(path, c.build()));

    const PointSample sample = sample_points(path, {.max_points = c.max_points});
    EXPECT_EQ(sample.message, c.message);
    EXPECT_LE(sample.size(), c.max_points);
    EXPECT_EQ(sample.size(), c.points);
    ASSERT_EQ(sample.runs.size(), c.runs);

    // Spread: of n runs, run k starts in the k-th of n equal shares of the
    // units (when it starts a unit) or of the points they cover.
    const std::vector<PointRange> units = point_units(path);
    const uint64_t covered = units.empty() ? sample.file_points : units.back().first + units.back().count;
    const uint64_t n = sample.runs.size();
    const auto in_share = [n](uint64_t k, uint64_t at, uint64_t of) {
        return at >= k * of / n && at < ((k + 1) * of + n - 1) / n;
    };
    uint64_t points_of_runs = 0;
    for (uint64_t k = 0; k < n; ++k) {
        const PointRange& run = sample.runs[k];
        SCOPED_TRACE(testing::Message() << "run " << k << " at " << run.first << " of " << run.count);
        points_of_runs += run.count;
        if (k > 0) {
            EXPECT_GE(run.first, sample.runs[k - 1].first + sample.runs[k - 1].count);
        }
        if (c.from_unit_starts) {
            const auto unit =
                std::find_if(units.begin(), units.end(), [&](const PointRange& u) { return u.first == run.first; });
            ASSERT_NE(unit, units.end()) << "no unit starts there";
            EXPECT_LE(run.count, unit->count);
            EXPECT_TRUE(in_share(k, static_cast<uint64_t>(unit - units.begin()), units.size()));
        } else if (n > 1) {
            EXPECT_TRUE(in_share(k, run.first, covered));
        }
    }
    EXPECT_EQ(points_of_runs, sample.size());

    // Every point as one read of the whole file gives it, scaled and offset.
    const test::ReadOutcome whole = test::read_file(path, 1);
    Reader reader = Reader::open(path);
    const HeaderSummary& h = reader.header();
    ASSERT_EQ(sample.red.empty(), !reader.has_field(Field::red));
    size_t i = 0;
    for (const PointRange& run : sample.runs) {
        for (uint64_t p = run.first; p < run.first + run.count; ++p, ++i) {
            ASSERT_LT(p, whole.points_read);
            ASSERT_EQ(sample.x[i], whole.arrays.X[p] * h.x_scale_factor + h.x_offset) << p;
            ASSERT_EQ(sample.y[i], whole.arrays.Y[p] * h.y_scale_factor + h.y_offset) << p;
            ASSERT_EQ(sample.z[i], whole.arrays.Z[p] * h.z_scale_factor + h.z_offset) << p;
            if (!sample.red.empty()) {
                ASSERT_EQ(sample.red[i], whole.arrays.red[p]) << p;
                ASSERT_EQ(sample.green[i], whole.arrays.green[p]) << p;
                ASSERT_EQ(sample.blue[i], whole.arrays.blue[p]) << p;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, Sampling, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SampleCase>& info) { return std::string(info.param.name); });

// The chunks of the table, or runs of 4,096 records of those the file holds.
TEST(PointUnits, AreTheChunksOrTheRunsOfRecordsHeld) {
    TempDir dir;
    struct UnitCase {
        const char* file_name;
        std::vector<uint8_t> bytes;
        std::vector<PointRange> units;
    };
    KvrFileBuilder uneven(1, 2);
    uneven.las.points = test::varied_points(200, 6);
    uneven.descriptor.chunk_size = 0;
    uneven.chunk_points = std::vector<uint32_t>{50, 1, 120, 29};
    LasFileBuilder claiming(2, 0);
    claiming.points = test::varied_points(5000, 13);
    claiming.header.number_of_point_records = 50'000;
    const UnitCase cases[] = {
        {"uneven.kvr", uneven.build().bytes, {{0, 50}, {50, 1}, {51, 120}, {171, 29}}},
        {"records.las", las(10'000), {{0, 4096}, {4096, 4096}, {8192, 1808}}},
        {"claiming.las", claiming.build(), {{0, 4096}, {4096, 904}}},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.file_name);
        ASSERT_TRUE(test::write_bytes(dir.file(c.file_name), c.bytes));
        EXPECT_EQ(point_units(dir.file(c.file_name)), c.units);
    }
    EXPECT_THROW((void)point_units(dir.file("missing.kvr")), OpenError);
}

// A KVR file cut inside its points: the points before the cut, and the
// reader's message.
TEST(Sampling, AFileCutShortGivesThePointsBeforeTheCut) {
    TempDir dir;
    const std::string path = dir.file("cut.kvr");
    KvrFileBuilder b(3, 2);
    b.las.points = test::varied_points(300, 16);
    b.descriptor.chunk_size = 50;
    const KvrLayout layout = b.build();
    ASSERT_TRUE(test::write_bytes(
        path, std::vector<uint8_t>(layout.bytes.begin(), layout.bytes.begin() + layout.chunk_starts[2] + 5)));
    const PointSample sample = sample_points(path, {.max_points = 1000});
    EXPECT_EQ(sample.message.rfind("WARNING: end-of-file after ", 0), 0u) << sample.message;
    const test::ReadOutcome whole = test::read_file(path, 1);
    EXPECT_EQ(sample.size(), whole.points_read);
    ASSERT_EQ(sample.runs, (std::vector<PointRange>{{0, whole.points_read}}));
}

// A header claiming 10^12 points of which the file holds 5,000: the
// sample says what a conversion says, and sizes nothing by the claim, also
// when asked for more points than the claim.
TEST(Sampling, OfAFileClaimingFarMorePointsThanItHoldsSaysSoAndSizesNothingByTheClaim) {
    constexpr uint64_t kClaim = 1'000'000'000'000;
    LasFileBuilder las(4, 1);
    las.points = test::varied_points(5000, 17);
    las.header.number_of_point_records = 0;
    las.header.extended_number_of_point_records = kClaim;
    KvrFileBuilder kvr(1, 2, 4);
    kvr.las.points = test::varied_points(5000, 18);
    kvr.las.header.number_of_point_records = 0;
    kvr.las.header.extended_number_of_point_records = kClaim;
    kvr.descriptor.chunk_size = 1000;
    const struct {
        const char* file_name;
        std::vector<uint8_t> bytes;
    } files[] = {{"claiming.las", las.build()}, {"claiming.kvr", kvr.build().bytes}};
    TempDir dir;
    for (const auto& file : files) {
        const std::string path = dir.file(file.file_name);
        ASSERT_TRUE(test::write_bytes(path, file.bytes));
        const std::string conversion_says = test::convert_with_cli(path, "xyz").says();
        ASSERT_EQ(conversion_says.rfind("WARNING: end-of-file after 5000 of 1000000000000 points", 0), 0u)
            << conversion_says;
        for (const uint64_t max_points : {uint64_t{200'000}, uint64_t{1} << 40}) {
            SCOPED_TRACE(testing::Message() << file.file_name << " for " << max_points << " points");
            const PointSample sample = sample_points(path, {.max_points = max_points});
            EXPECT_EQ(sample.file_points, kClaim);
            EXPECT_EQ(sample.message, conversion_says);
            EXPECT_LE(sample.size(), 5000u);
            EXPECT_LE(sample.x.capacity(), 2 * 65'536u) << "sized by the claim";
            EXPECT_LE(sample.red.capacity(), 2 * 65'536u) << "sized by the claim";
        }
    }
}

// Every prefix of a file: it cannot be opened, or the sample holds as many
// points as asked (or as the header claims, when fewer), or it says why
// not; never a crash, never a silent shortfall. The KVR file is sampled
// whole; the LAS file in runs, where the records its cut leaves may fall
// short of the runs planned.
TEST(Sampling, OfEveryPrefixOfAFileHoldsThePointsAskedOrSaysWhyNot) {
    KvrFileBuilder coded(3, 2);
    coded.las.points = test::varied_points(120, 19);
    coded.descriptor.chunk_size = 25;
    LasFileBuilder plain(2, 3);
    plain.points = test::varied_points(40, 20);
    const struct {
        const char* file_name;
        std::vector<uint8_t> bytes;
        uint64_t max_points;
    } files[] = {{"cut.kvr", coded.build().bytes, 1000}, {"cut.las", plain.build(), 16}};
    TempDir dir;
    for (const auto& file : files) {
        const std::string path = dir.file(file.file_name);
        size_t opened = 0;
        for (size_t size = 0; size <= file.bytes.size(); ++size) {
            SCOPED_TRACE(testing::Message() << file.file_name << " cut to " << size << " bytes");
            ASSERT_TRUE(test::write_bytes(path, std::vector<uint8_t>(file.bytes.begin(), file.bytes.begin() + size)));
            PointSample sample;
            try {
                sample = sample_points(path, {.max_points = file.max_points});
            } catch (const Error&) {
                continue;
            }
            ++opened;
            ASSERT_LE(sample.size(), std::min(file.max_points, sample.file_points));
            if (sample.size() < std::min(file.max_points, sample.file_points)) {
                ASSERT_FALSE(sample.message.empty()) << sample.size() << " of " << sample.file_points;
            }
            uint64_t points_of_runs = 0;
            for (const PointRange& run : sample.runs) points_of_runs += run.count;
            ASSERT_EQ(points_of_runs, sample.size());
        }
        EXPECT_GT(opened, 0u) << "no prefix opened";
    }
}

TEST(Sampling, HearsItsProgressAndStopsWhenAsked) {
    TempDir dir;
    const std::string path = dir.file("f.kvr");
    ASSERT_TRUE(test::write_bytes(path, kvr(1000, 50)));
    std::vector<uint64_t> heard;
    const PointSample sample =
        sample_points(path, {.max_points = 100}, {.progress = [&](uint64_t stored) { heard.push_back(stored); }});
    ASSERT_FALSE(heard.empty());
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    EXPECT_EQ(heard.back(), sample.size());

    std::stop_source stop;
    uint64_t calls = 0;
    EXPECT_THROW((void)sample_points(path, {.max_points = 100},
                                     {.stop = stop.get_token(),
                                      .progress =
                                          [&](uint64_t) {
                                              if (++calls == 3) stop.request_stop();
                                          }}),
                 Cancelled);
}

TEST(Sampling, OfAFileThatCannotBeReadThrowsAsOpenDoes) {
    TempDir dir;
    EXPECT_THROW((void)sample_points(dir.file("missing.las")), OpenError);
    test::write_file(dir.file("text.las"), "not a point cloud at all, but long enough for a header");
    EXPECT_THROW((void)sample_points(dir.file("text.las")), Error);
}

}  // namespace
}  // namespace tavrine
