// A file read through a stream that cannot seek (a pipe, standard input):
// reads in blocks go on where the last one ended, a read further on skips the
// points before it, and a read back raises a clear Error, after which the
// reader still reads on.

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library_fixtures.h"

namespace tavrine {
namespace {

using test::TempDir;

// The file's bytes in a pipe whose writer has closed, opened by its name in
// /proc as any path: the reader gets a stream that cannot seek.
class PipedFile {
public:
    explicit PipedFile(const std::vector<uint8_t>& bytes) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return;
        read_end_ = ends[0];
        // Room for the whole file, so that it is written before anyone reads.
        const bool room = ::fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(bytes.size())) >= static_cast<int>(bytes.size());
        const bool written = room && ::write(ends[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ::close(ends[1]);
        if (!written) {
            ::close(read_end_);
            read_end_ = -1;
        }
    }
    ~PipedFile() {
        if (read_end_ >= 0) ::close(read_end_);
    }
    PipedFile(const PipedFile&) = delete;
    PipedFile& operator=(const PipedFile&) = delete;

    bool ok() const { return read_end_ >= 0; }
    std::string path() const { return "/proc/self/fd/" + std::to_string(read_end_); }

private:
    int read_end_ = -1;
};

struct StreamFile {
    const char* name;
    std::function<std::vector<uint8_t>()> build;
};

void PrintTo(const StreamFile& file, std::ostream* out) { *out << file.name; }

const StreamFile kStreamFiles[] = {
    {"kvr",
     [] {
         KvrFileBuilder b(3, 2);
         b.las.points = test::varied_points(300, 31);
         b.descriptor.chunk_size = 40;
         return b.build().bytes;
     }},
    {"las",
     [] {
         LasFileBuilder b(1, 2);
         b.points = test::varied_points(300, 32);
         return b.build();
     }},
};

struct Step {
    uint64_t first, count;
    bool goes_back = false;  // refused with an Error
};

struct Steps {
    const char* what;
    std::vector<Step> steps;
};

const Steps kSteps[] = {
    {"blocks in order", {{0, 10}, {10, 10}, {20, 1}, {21, 99}, {120, 180}}},
    {"a first block further on", {{100, 10}, {110, 40}}},
    {"a jump forward", {{0, 10}, {25, 10}, {35, 5}, {290, 10}}},
    {"back to the start, then on", {{0, 10}, {0, 10, true}, {10, 5}}},
    {"back into the last block, then on", {{0, 20}, {5, 3, true}, {19, 2, true}, {20, 280}}},
};

class ReaderReadStream : public testing::TestWithParam<StreamFile> {};

TEST_P(ReaderReadStream, ReadsOnAndRefusesToGoBack) {
    TempDir dir;
    const std::vector<uint8_t> bytes = GetParam().build();
    const std::string path = dir.file("f");
    ASSERT_TRUE(test::write_bytes(path, bytes));
    const test::ReadOutcome whole = test::read_file(path, 1);
    ASSERT_TRUE(whole.complete);

    for (const Steps& steps : kSteps) {
        for (unsigned threads : {1u, 4u}) {
            PipedFile pipe(bytes);
            ASSERT_TRUE(pipe.ok());
            Reader reader = Reader::open(pipe.path(), {.threads = threads});
            for (const Step& step : steps.steps) {
                SCOPED_TRACE(testing::Message() << steps.what << ", " << threads << " threads, points " << step.first
                                                << " + " << step.count);
                if (step.goes_back) {
                    try {
                        test::read_range(reader, step.first, step.count);
                        ADD_FAILURE() << "read back on a pipe";
                    } catch (const IncompleteFileError& error) {
                        ADD_FAILURE() << "going back taken for points that end early: " << error.what();
                    } catch (const Error& error) {
                        EXPECT_EQ(std::string(error.what()).rfind("ERROR: cannot go back to point " +
                                                                      std::to_string(step.first) + " of a stream",
                                                                  0),
                                  0u)
                            << error.what();
                    }
                    continue;
                }
                const test::ReadOutcome part = test::read_range(reader, step.first, step.count);
                ASSERT_TRUE(part.complete) << part.message;
                EXPECT_TRUE(part.arrays == whole.arrays.slice(step.first, step.count));
            }
        }
    }
}

// The points of a pipe that end early end every read after them too.
TEST_P(ReaderReadStream, PointsThatEndEarlyCannotBeReadAgain) {
    std::vector<uint8_t> bytes = GetParam().build();
    bytes.resize(bytes.size() * 2 / 3);
    PipedFile pipe(bytes);
    ASSERT_TRUE(pipe.ok());
    Reader reader = Reader::open(pipe.path());
    const test::ReadOutcome cut = test::read_range(reader, 0, reader.point_count());
    ASSERT_FALSE(cut.complete);
    EXPECT_THROW(test::read_range(reader, cut.points_read, 1), Error);
    EXPECT_THROW(test::read_range(reader, cut.points_read + 1, 1), Error);
}

INSTANTIATE_TEST_SUITE_P(Files, ReaderReadStream, testing::ValuesIn(kStreamFiles),
                         [](const testing::TestParamInfo<StreamFile>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrine
