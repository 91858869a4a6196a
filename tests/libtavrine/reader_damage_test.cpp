// A file whose points end early, cut or damaged, ends a read where it ends
// the command line's conversion: the same points, the same message, on any
// number of threads.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library_fixtures.h"

namespace tavrine {
namespace {

using test::TempDir;

// 1000 points of format 3 in chunks of 50.
KvrLayout chunked_kvr() {
    KvrFileBuilder b(3, 2);
    b.las.points = test::varied_points(1000, 11);
    b.descriptor.chunk_size = 50;
    return b.build();
}

struct Damage {
    std::string name;
    std::vector<uint8_t> bytes;
};

std::vector<Damage> damaged_files() {
    const KvrLayout kvr = chunked_kvr();
    std::vector<Damage> files;
    for (size_t chunk : {0u, 3u, 10u, 19u}) {
        const size_t inside = static_cast<size_t>(kvr.chunk_starts[chunk]) + 40;
        files.push_back({"cut in chunk " + std::to_string(chunk),
                         std::vector<uint8_t>(kvr.bytes.begin(), kvr.bytes.begin() + static_cast<std::ptrdiff_t>(inside))});
        std::vector<uint8_t> flipped = kvr.bytes;
        flipped[inside] ^= 0x5A;
        files.push_back({"flipped in chunk " + std::to_string(chunk), flipped});
    }
    // The chunk table alone missing: the points are all there.
    files.push_back({"cut before the table",
                     std::vector<uint8_t>(kvr.bytes.begin(), kvr.bytes.begin() + kvr.table_start)});
    // A plain file cut inside a record of its last run.
    LasFileBuilder las(2, 1);
    las.points = test::varied_points(10'000, 12);
    std::vector<uint8_t> bytes = las.build();
    bytes.resize(bytes.size() - 28 * 1000 - 5);
    files.push_back({"las cut inside a record", bytes});
    return files;
}

TEST(DamagedKvr, EndsWhereTheOneThreadConversionEnds) {
    TempDir dir;
    for (const Damage& damage : damaged_files()) {
        SCOPED_TRACE(damage.name);
        const std::string path = dir.file(damage.name.starts_with("las") ? "damaged.las" : "damaged.kvr");
        ASSERT_TRUE(test::write_bytes(path, damage.bytes));
        const test::CliOutcome cli = test::convert_with_cli(path, "xyz");
        const test::ReadOutcome one = test::read_file(path, 1);
        EXPECT_EQ(one.points_read, cli.lines.size());
        if (!damage.name.starts_with("flipped") && damage.name != "cut before the table") {
            EXPECT_FALSE(one.complete);
        }
        if (!one.complete) {
            // The reader's own lines, without the conversion's status lines.
            EXPECT_EQ(one.message + "\n", cli.messages);
            EXPECT_TRUE(one.message.starts_with("WARNING: end-of-file after ")) << one.message;
        }
        for (unsigned threads : {2u, 8u}) {
            SCOPED_TRACE(testing::Message() << threads << " threads");
            const test::ReadOutcome many = test::read_file(path, threads);
            EXPECT_EQ(many.complete, one.complete);
            EXPECT_EQ(many.points_read, one.points_read);
            EXPECT_EQ(many.message, one.message);
            EXPECT_TRUE(many.arrays == one.arrays);

            // A range that starts after the damage ends where a read of it
            // on one thread ends.
            Reader one_thread = Reader::open(path, {.threads = 1});
            Reader threaded = Reader::open(path, {.threads = threads});
            const uint64_t n = one_thread.point_count();
            for (const auto& [first, count] : {std::pair{n / 8, n - n / 8}, {n / 2 - 1, n / 4}, {0, n}}) {
                SCOPED_TRACE(testing::Message() << "points " << first << " + " << count);
                const test::ReadOutcome want = test::read_range(one_thread, first, count);
                const test::ReadOutcome got = test::read_range(threaded, first, count);
                EXPECT_EQ(got.complete, want.complete);
                EXPECT_EQ(got.points_read, want.points_read);
                EXPECT_EQ(got.message, want.message);
                EXPECT_TRUE(got.arrays == want.arrays);
            }
        }
    }
}

// Every flipped chunk above ends the points early: a test of the fallback
// that never meets a failing unit would prove nothing.
TEST(DamagedKvr, AFlippedByteEndsThePointsEarly) {
    TempDir dir;
    const std::string path = dir.file("damaged.kvr");
    for (const Damage& damage : damaged_files()) {
        if (!damage.name.starts_with("flipped")) continue;
        SCOPED_TRACE(damage.name);
        ASSERT_TRUE(test::write_bytes(path, damage.bytes));
        Reader reader = Reader::open(path, {.threads = 8});
        std::vector<int32_t> x(reader.point_count());
        try {
            reader.read(0, x.size(), {.X = x});
            ADD_FAILURE() << "read to the end";
        } catch (const IncompleteFileError& error) {
            EXPECT_LT(error.points_read(), x.size());
            EXPECT_EQ(std::string(error.what()),
                      "WARNING: end-of-file after " + std::to_string(error.points_read()) + " of 1000 points");
        }
    }
}

}  // namespace
}  // namespace tavrine
