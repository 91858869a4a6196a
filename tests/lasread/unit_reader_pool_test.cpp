// The pool of unit readers: its readers read the file the one reader opened,
// whatever became of its name; it goes on with fewer workers where memory
// runs out, down to what the caller finds worth it, and leaves the rest to
// the one reader; reading in any order stops at the first unit that fails.

#include "lasread/unit_reader_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "las/byte_stream_in_memory.h"
#include "lasread/point_unit_plan.h"
#include "platform/usable_cpus.h"
#include "tests/support/input_name_fate.h"
#include "tests/support/kvr_file_builder.h"
#include "tests/support/temp_dir.h"

namespace tavrine {
namespace {

using test::NameFate;
using Values = std::tuple<int32_t, int32_t, int32_t, uint16_t, double>;

Values values_of(const LasPoint& point) { return {point.x, point.y, point.z, point.intensity, point.gps_time}; }

// 600 points, so that runs of 9 records or chunks of 13 points make many units.
std::vector<uint8_t> file_bytes(bool compressed, uint32_t seed) {
    KvrFileBuilder b(3, 2);
    b.las.points = KvrFileBuilder::walk_points(600, seed);
    b.descriptor.chunk_size = 13;
    return compressed ? b.build().bytes : b.las.build();
}

std::vector<Values> one_reader_values(const std::vector<uint8_t>& bytes) {
    test::TempDir dir;
    LasFileReader reader;
    EXPECT_TRUE(test::open_then(NameFate::kept, reader, dir, "copy.las", bytes, {}));
    std::vector<Values> values;
    while (reader.read_point()) values.push_back(values_of(reader.point));
    return values;
}

struct FateCase {
    NameFate fate;
    bool compressed;
};

std::string fate_case_name(const testing::TestParamInfo<FateCase>& info) {
    return std::string(info.param.compressed ? "kvr_" : "las_") + test::fate_name(info.param.fate);
}

class UnitReaderPoolFile : public testing::TestWithParam<FateCase> {};

// Eight readers, each reading its share of the units on this thread: every
// unit holds the points of the file the one reader opened, not those of the
// file that took its name, and a file with no name reads as well.
TEST_P(UnitReaderPoolFile, EveryReaderReadsTheFileTheOneReaderOpened) {
    if (!test::fate_possible(GetParam().fate)) GTEST_SKIP() << "this system cannot do that to a name";
    const std::vector<uint8_t> own = file_bytes(GetParam().compressed, 1);
    const std::vector<uint8_t> other = file_bytes(GetParam().compressed, 2);
    const std::vector<Values> expected = one_reader_values(own);
    ASSERT_NE(expected, one_reader_values(other));

    test::TempDir dir;
    LasFileReader reader;
    ASSERT_TRUE(test::open_then(GetParam().fate, reader, dir, "in.las", own, other));
    const std::vector<PointUnit> units = plan_point_units(reader, 9, 1000);
    ASSERT_GE(units.size(), 40u);

    UnitReaderPool pool;
    std::vector<Values> read;
    size_t readers_given = 0;
    const size_t done = pool.read(reader, units, 8, 2, [&](std::span<const PointUnit> left, UnitReaderPool::Readers readers) {
        readers_given = readers.size();
        UnitPass pass;
        for (; pass.done < left.size(); ++pass.done) {
            const bool whole = readers[pass.done % readers.size()]->read(left[pass.done], [&](const LasPoint& point) {
                read.push_back(values_of(point));
                return true;
            });
            if (!whole) break;
        }
        return pass;
    });
    EXPECT_EQ(readers_given, 8u);
    EXPECT_EQ(done, units.size());
    EXPECT_EQ(read, expected);
    EXPECT_EQ(pool.held(), 8u);  // kept for the next file
}

INSTANTIATE_TEST_SUITE_P(Fates, UnitReaderPoolFile,
                         testing::Values(FateCase{NameFate::kept, true}, FateCase{NameFate::renamed_over, true},
                                         FateCase{NameFate::unlinked, true}, FateCase{NameFate::never_named, true},
                                         FateCase{NameFate::kept, false}, FateCase{NameFate::renamed_over, false},
                                         FateCase{NameFate::unlinked, false},
                                         FateCase{NameFate::never_named, false}),
                         fate_case_name);

// A reader over a stream that cannot give another (a pipe's) has no units to
// share: the pool gives no reader, and the one reader reads it all.
TEST(UnitReaderPool, AStreamWithoutADuplicateGetsNoReader) {
    const std::vector<uint8_t> bytes = file_bytes(true, 3);
    LasFileReader reader;
    ASSERT_TRUE(reader.open(std::make_unique<ByteStreamInMemory>(bytes)));
    const std::vector<PointUnit> units = plan_point_units(reader, 9, 1000);
    ASSERT_GE(units.size(), 2u);

    class NoDuplicate final : public ByteStreamInMemory {
    public:
        using ByteStreamInMemory::ByteStreamInMemory;
        std::unique_ptr<ByteStreamIn> duplicate(size_t) const override { return nullptr; }
    };
    LasFileReader without;
    ASSERT_TRUE(without.open(std::make_unique<NoDuplicate>(bytes)));
    UnitReaderPool pool;
    bool called = false;
    EXPECT_EQ(pool.read(without, units, 8, 1,
                        [&](std::span<const PointUnit>, UnitReaderPool::Readers) {
                            called = true;
                            return UnitPass{};
                        }),
              0u);
    EXPECT_FALSE(called);
    EXPECT_EQ(pool.held(), 0u);
}

// Passes that run out of memory: each is tried again with half the workers
// on the units it did not do, until the workers are fewer than the caller's
// fewest; what is left then goes to the one reader, with the pool's memory
// given back for it.
TEST(UnitReaderPool, MemoryThatRunsOutHalvesTheWorkersDownToTheFewest) {
    const std::vector<uint8_t> bytes = file_bytes(true, 4);
    LasFileReader reader;
    ASSERT_TRUE(reader.open(std::make_unique<ByteStreamInMemory>(bytes)));
    const std::vector<PointUnit> units = plan_point_units(reader, 9, 1000);
    ASSERT_EQ(units.size(), 47u);  // 600 points in chunks of 13

    struct Case {
        const char* name;
        size_t threads;
        size_t fewest;
        std::vector<UnitPass> passes;                       // what each pass answers
        std::vector<std::pair<size_t, size_t>> expected;    // (units, readers) each pass was given
        size_t done;
        size_t held;  // readers kept afterwards
    };
    const Case cases[] = {
        {"all done at once", 8, 1, {{47, false}}, {{47, 8}}, 47, 8},
        {"a unit that did not read as the one reader", 8, 1, {{5, false}}, {{47, 8}}, 5, 0},
        {"memory out twice, then done", 8, 1, {{10, true}, {0, true}, {37, false}}, {{47, 8}, {37, 4}, {37, 2}},
         47, 2},
        {"memory out down to one worker", 8, 1, {{1, true}, {1, true}, {1, true}, {1, true}},
         {{47, 8}, {46, 4}, {45, 2}, {44, 1}}, 4, 0},
        {"memory out below the fewest", 8, 2, {{3, true}, {4, true}, {5, true}}, {{47, 8}, {44, 4}, {40, 2}}, 12,
         0},
        {"fewer threads than the fewest", 1, 2, {}, {}, 0, 0},
        {"more threads than units left", 100, 1, {{45, true}, {2, false}}, {{47, 47}, {2, 2}}, 47, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnitReaderPool pool;
        std::vector<std::pair<size_t, size_t>> given;
        const size_t done = pool.read(reader, units, c.threads, c.fewest,
                                      [&](std::span<const PointUnit> left, UnitReaderPool::Readers readers) {
                                          EXPECT_EQ(left.data(), units.data() + (units.size() - left.size()));
                                          given.emplace_back(left.size(), readers.size());
                                          return given.size() <= c.passes.size() ? c.passes[given.size() - 1]
                                                                                 : UnitPass{};
                                      });
        EXPECT_EQ(given, c.expected);
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(pool.held(), c.held);
    }
}

// Reading in any order: every unit once, with a reader that reads it as the
// one reader does; a unit that fails is where it stops, whichever thread met
// it; what a unit's reading throws comes out once every thread has stopped.
TEST(UnitReaderPool, InAnyOrderEveryUnitOnceUpToTheFirstThatFails) {
    const std::vector<uint8_t> bytes = file_bytes(true, 5);
    const std::vector<Values> expected = one_reader_values(bytes);
    test::TempDir dir;
    LasFileReader reader;
    ASSERT_TRUE(test::open_then(NameFate::unlinked, reader, dir, "in.kvr", bytes, {}));
    const std::vector<PointUnit> units = plan_point_units(reader, 9, 1000);
    ASSERT_EQ(units.size(), 47u);

    UnitReaderPool pool;
    for (unsigned threads : {2u, 8u}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        std::vector<std::vector<Values>> by_unit(units.size());
        std::vector<int> times_read(units.size(), 0);  // each entry written by the thread reading its unit
        const size_t done = pool.read_in_any_order(reader, units, threads, {}, [&](size_t u, UnitPointReader& unit_reader, bool) {
            ++times_read[u];
            const bool whole = unit_reader.read(units[u], [&](const LasPoint& point) {
                by_unit[u].push_back(values_of(point));
                return true;
            });
            return whole ? UnitRead::read : UnitRead::failed;
        });
        EXPECT_EQ(done, units.size());
        std::vector<Values> all;
        for (size_t u = 0; u < units.size(); ++u) {
            EXPECT_EQ(times_read[u], 1) << "unit " << u;
            all.insert(all.end(), by_unit[u].begin(), by_unit[u].end());
        }
        EXPECT_EQ(all, expected);

        for (const UnitRead failure : {UnitRead::failed, UnitRead::memory_refused}) {
            const size_t failed = pool.read_in_any_order(reader, units, threads, {},
                                                         [&](size_t u, UnitPointReader&, bool) {
                                                             // Memory runs out at unit 30 whatever the workers.
                                                             return u == 30 ? failure : UnitRead::read;
                                                         });
            EXPECT_EQ(failed, 30u);
        }
        EXPECT_THROW(pool.read_in_any_order(reader, units, threads, {},
                                            [&](size_t u, UnitPointReader&, bool) {
                                                if (u == 12) throw std::runtime_error("unit 12");
                                                return UnitRead::read;
                                            }),
                     std::runtime_error);
    }
}

// Small units go out together, as many as a run holds, and fewer where the
// threads would otherwise find too few batches to share; a unit larger than
// a run is a batch of its own.
TEST(UnitReaderPool, UnitsGoOutInBatchesOfAboutARun) {
    struct Case {
        const char* name;
        std::vector<int64_t> unit_points;
        int64_t most_points;
        size_t threads;
        std::vector<size_t> starts;
    };
    const Case cases[] = {
        {"none", {}, 8, 1, {0}},
        {"one unit", {5}, 8, 1, {0, 1}},
        {"ones up to a run", std::vector<int64_t>(18, 1), 4, 1, {0, 4, 8, 12, 16, 18}},
        {"a run exactly", std::vector<int64_t>(8, 2), 4, 1, {0, 2, 4, 6, 8}},
        {"larger than a run alone", {1, 9, 1, 1, 9}, 4, 1, {0, 1, 2, 4, 5}},
        {"shared by two threads", std::vector<int64_t>(16, 1), 100, 2, {0, 2, 4, 6, 8, 10, 12, 14, 16}},
        {"more threads than points", {1, 1, 1}, 100, 8, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        std::vector<PointUnit> units;
        int64_t first = 0;
        for (const int64_t points : c.unit_points) {
            units.push_back({.first_point = first, .point_count = points});
            first += points;
        }
        EXPECT_EQ(unit_batch_starts(units, c.most_points, c.threads), c.starts) << c.name;
    }
}

// A batch may be read to the end of its last unit's bytes, unless one of its
// units does not say where its bytes end.
TEST(UnitReaderPool, ABatchReadsToItsLastBytes) {
    const std::vector<PointUnit> known = {{.bytes_end = 100}, {.bytes_end = 180}, {.bytes_end = 260}};
    EXPECT_EQ(batch_bytes_end(known), 260);
    std::vector<PointUnit> open_ended = known;
    open_ended[1].bytes_end = -1;
    EXPECT_EQ(batch_bytes_end(open_ended), -1);
}

// The default thread count is every CPU this process may run on, and a
// count asked for is kept.
TEST(UnitReaderPool, ThreadsOrEveryCore) {
    EXPECT_EQ(threads_or_every_core(3), 3u);
    EXPECT_EQ(threads_or_every_core(0), platform::usable_cpu_count());
}

}  // namespace
}  // namespace tavrine
