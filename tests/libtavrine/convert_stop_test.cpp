// A conversion stopped through its stop token throws Cancelled, leaves no
// output of the file in progress (not even a temporary one), keeps the
// outputs finished before and does not start the files after.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tavrine/convert.h"
#include "tests/support/temp_dir.h"
#include "tests/libtavrine/library_fixtures.h"
#include "tests/support/las_file_builder.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::vector<uint8_t> las_file(size_t points, uint32_t seed) {
    LasFileBuilder b(2, 1);
    b.points = KvrFileBuilder::walk_points(points, seed);
    return b.build();
}

TEST(ConvertStop, AStopRequestedBeforeConvertsNothing) {
    TempDir dir;
    ASSERT_TRUE(test::write_bytes(dir.file("a.las"), las_file(100, 1)));
    std::stop_source stop;
    stop.request_stop();
    const std::vector<fs::path> inputs{dir.file("a.las")};
    EXPECT_THROW(convert(inputs, {.output_dir = dir.path() / "out"}, stop.get_token()), Cancelled);
    EXPECT_EQ(test::files_in(dir.path() / "out"), std::vector<std::string>{});
}

// The file in progress comes through a pipe (a FIFO) whose writer asks for
// the stop once the conversion is reading it, and then goes on writing
// points for as long as anyone reads them: the conversion can only end by
// the stop. The writer gives up after far more points than a stop lets
// through, so that a conversion that ignores it ends, and fails the test.
TEST(ConvertStop, AStopMidFileRemovesItsOutputAndConvertsNoMore) {
    TempDir dir;
    ASSERT_TRUE(test::write_bytes(dir.file("first.las"), las_file(1000, 2)));
    ASSERT_TRUE(test::write_bytes(dir.file("later.las"), las_file(1000, 3)));
    const std::string fifo = dir.file("piped.las");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    constexpr size_t kRecords = 4096;
    LasFileBuilder endless(2, 1);
    endless.points = KvrFileBuilder::walk_points(kRecords, 4);
    endless.header.number_of_point_records = 4'000'000'000u;
    const std::vector<uint8_t> bytes = endless.build();
    const size_t records_bytes = kRecords * endless.effective_record_length();
    const std::vector<uint8_t> head(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(records_bytes));
    const std::vector<uint8_t> records(bytes.end() - static_cast<std::ptrdiff_t>(records_bytes), bytes.end());

    std::stop_source stop;
    size_t written = 0;
    // A writer before the conversion opens the pipe, which it does without
    // waiting for one; opened for reading too, so that this open does not
    // wait for the conversion either.
    const int holder = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    std::jthread writer([&] {
        // A write to a pipe nobody reads fails with EPIPE instead of ending the process.
        sigset_t pipe_signal;
        sigemptyset(&pipe_signal);
        sigaddset(&pipe_signal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
        auto write_all = [&](int fd, const std::vector<uint8_t>& part) {
            return ::write(fd, part.data(), part.size()) == static_cast<ssize_t>(part.size());
        };
        bool ok = write_all(holder, head);
        // Far more than the pipe holds: once these are written, the
        // conversion is reading the file.
        for (int i = 0; ok && i < 16; ++i) {
            ok = write_all(holder, records);
            written += records.size();
        }
        // A writer alone, opened before the holder goes so that the pipe never
        // lacks one: it breaks when the conversion stops reading.
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        ::close(holder);
        if (fd < 0) return;
        stop.request_stop();
        while (ok && written < (size_t{200} << 20)) {
            ok = write_all(fd, records);
            written += records.size();
        }
        ::close(fd);
    });

    const std::vector<fs::path> inputs{dir.file("first.las"), fifo, dir.file("later.las")};
    const fs::path out = dir.path() / "out";
    EXPECT_THROW(convert(inputs, {.output_dir = out}, stop.get_token()), Cancelled);
    writer.join();
    EXPECT_LT(written, size_t{200} << 20);
    // first.pts stays; no piped.pts, no hidden temporary file, no later.pts.
    EXPECT_EQ(test::files_in(out), std::vector<std::string>{"first.pts"});
}

}  // namespace
}  // namespace tavrine
