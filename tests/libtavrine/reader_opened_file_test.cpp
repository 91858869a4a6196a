// A reader reads the file it opened on every thread, whatever becomes of the
// file's name: another file renamed over it, or the name removed, before its
// first read or between two reads.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library_fixtures.h"

namespace tavrine {
namespace {

using test::TempDir;

enum class NameGoes { renamed_over, unlinked };
enum class When { before_the_first_read, between_two_reads };

struct OpenedFileCase {
    const char* name;
    bool compressed;
    NameGoes goes;
    When when;
};

// Found by gtest through the namespace of its argument; without it a failure would show the
// parameter as raw bytes.
void PrintTo(const OpenedFileCase& c, std::ostream* out) { *out << c.name; }

// 3,000 points in chunks of 100, or in runs of 4,096 records of 20,000: many
// units either way.
std::vector<uint8_t> file_bytes(bool compressed, uint32_t seed) {
    // Only the seed differs between two files of the same kind, so they agree in point count and
    // chunk size. A reader that went back to the name would find a file that fits and return the
    // wrong points.
    if (compressed) {
        KvrFileBuilder b(3, 2);
        b.las.points = test::varied_points(3000, seed);
        b.descriptor.chunk_size = 100;
        return b.build().bytes;
    }
    // 20,000 records make four full runs and a last one of 3,616.
    LasFileBuilder b(3, 2);
    b.points = test::varied_points(20'000, seed);
    return b.build();
}

const OpenedFileCase kCases[] = {
    {"kvr_renamed_over_before_the_first_read", true, NameGoes::renamed_over, When::before_the_first_read},
    {"kvr_renamed_over_between_two_reads", true, NameGoes::renamed_over, When::between_two_reads},
    {"kvr_unlinked_before_the_first_read", true, NameGoes::unlinked, When::before_the_first_read},
    {"las_renamed_over_before_the_first_read", false, NameGoes::renamed_over, When::before_the_first_read},
    {"las_renamed_over_between_two_reads", false, NameGoes::renamed_over, When::between_two_reads},
    {"las_unlinked_between_two_reads", false, NameGoes::unlinked, When::between_two_reads},
};

class ReaderReadOpenedFile : public testing::TestWithParam<OpenedFileCase> {};

TEST_P(ReaderReadOpenedFile, ReadsItsOwnPointsOnEightThreads) {
    const OpenedFileCase& c = GetParam();
#ifdef _WIN32
    // Only the renaming cases are skipped; those that remove the name still run.
    if (c.goes == NameGoes::renamed_over) GTEST_SKIP() << "Windows refuses to rename a file over one that is open";
#endif
    TempDir dir;
    const std::string path = dir.file(c.compressed ? "in.kvr" : "in.las");
    const std::string copy = dir.file(c.compressed ? "copy.kvr" : "copy.las");
    const std::string other = dir.file(c.compressed ? "other.kvr" : "other.las");
    const std::vector<uint8_t> own = file_bytes(c.compressed, 41);
    ASSERT_TRUE(test::write_bytes(path, own));
    // The expected points are read from this copy, whose name stays in place throughout.
    ASSERT_TRUE(test::write_bytes(copy, own));
    ASSERT_TRUE(test::write_bytes(other, file_bytes(c.compressed, 42)));
    const test::ReadOutcome expected = test::read_file(copy, 1);
    ASSERT_TRUE(expected.complete) << expected.message;
    // Were the points of both files equal, reading the wrong one would go unnoticed and the test
    // would prove nothing.
    ASSERT_FALSE(test::read_file(other, 1).arrays == expected.arrays);

    // Has to come before name_goes(), since the reader must already hold the file when its name
    // changes.
    Reader reader = Reader::open(path, {.threads = 8});
    const uint64_t count = reader.point_count();
    // Runs once in each case, as the rename uses up the other file.
    auto name_goes = [&] {
        std::filesystem::path gone(path);
        if (c.goes == NameGoes::renamed_over) {
            std::filesystem::rename(other, gone);
        } else {
            std::filesystem::remove(gone);
        }
    };
    test::ReadOutcome first;
    if (c.when == When::before_the_first_read) {
        name_goes();
        first = test::read_range(reader, 0, count);
        EXPECT_TRUE(first.complete) << first.message;
        EXPECT_TRUE(first.arrays == expected.arrays);
    } else {
        // For the KVR file the cut at 1,500 falls between two chunks; for the LAS file the cut at
        // 10,000 falls inside the third run, which starts at 8,192. The second read must therefore
        // go on within a run after the name has gone.
        const uint64_t half = count / 2;
        first = test::read_range(reader, 0, half);
        name_goes();
        const test::ReadOutcome second = test::read_range(reader, half, count - half);
        EXPECT_TRUE(first.complete && second.complete) << first.message << second.message;
        EXPECT_TRUE(first.arrays == expected.arrays.slice(0, half));
        EXPECT_TRUE(second.arrays == expected.arrays.slice(half, count - half));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ReaderReadOpenedFile, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<OpenedFileCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrine
