// A read follows its control: a stop ends it early with Cancelled, what the
// progress throws comes out of it, and either way the reader reads on as
// before. The stop is requested from the progress, on the reading thread, so
// that it comes at a known point of the read whatever the threads do.

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <functional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library_fixtures.h"

namespace tavrine {
namespace {

using test::TempDir;

struct StopFile {
    const char* name;
    std::function<std::vector<uint8_t>()> build;
    unsigned threads;
    // The progress call that stops or throws: the first one (as the read
    // starts), or where the file is read by the one reader, the second (its
    // points stored so far, mid-read). The calling thread of several may get
    // no unit at all, and hear only the first.
    unsigned stopping_call;
    bool piped = false;  // read through a pipe, which cannot seek
};

void PrintTo(const StopFile& file, std::ostream* out) { *out << file.name; }

// 60 chunks of 500 points, or 8 runs of 4,096 records.
std::vector<uint8_t> kvr_of_many_chunks() {
    KvrFileBuilder b(3, 2);
    b.las.points = KvrFileBuilder::walk_points(30'000, 41);
    b.descriptor.chunk_size = 500;
    return b.build().bytes;
}

std::vector<uint8_t> las_of_many_runs() {
    LasFileBuilder b(2, 1);
    b.points = KvrFileBuilder::walk_points(30'000, 42);
    return b.build();
}

const StopFile kStopFiles[] = {
    {"kvr_one_thread", kvr_of_many_chunks, 1, 2},
    {"kvr_four_threads", kvr_of_many_chunks, 4, 1},
    {"las_one_thread", las_of_many_runs, 1, 2},
    {"las_four_threads", las_of_many_runs, 4, 1},
#ifndef _WIN32  // a pipe opened by its name under /proc
    {"kvr_piped", kvr_of_many_chunks, 4, 2, true},
    {"las_piped", las_of_many_runs, 4, 2, true},
#endif
};

// The path to open the file by: the file itself, or a pipe that holds it all
// (its writer closed), opened by its name in /proc.
class Opened {
public:
    Opened(const std::string& path, const std::vector<uint8_t>& bytes, bool piped) : path_(path) {
        if (!piped) return;
#ifdef _WIN32
        static_cast<void>(bytes);
#else
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return;
        pipe_ = ends[0];
        const bool room = ::fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(bytes.size())) >= static_cast<int>(bytes.size());
        if (room && ::write(ends[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()))
            path_ = "/proc/self/fd/" + std::to_string(pipe_);
        else
            path_.clear();
        ::close(ends[1]);
#endif
    }
    ~Opened() {
#ifndef _WIN32
        if (pipe_ >= 0) ::close(pipe_);
#endif
    }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    int pipe_ = -1;
};

class ReaderReadStop : public testing::TestWithParam<StopFile> {
protected:
    void SetUp() override {
        bytes_ = GetParam().build();
        ASSERT_TRUE(test::write_bytes(dir_.file("f"), bytes_));
        whole_ = test::read_file(dir_.file("f"), 1);
        ASSERT_TRUE(whole_.complete);
    }

    TempDir dir_;
    std::vector<uint8_t> bytes_;
    test::ReadOutcome whole_;
};

// The second range starts where the stopped one did not get to: a pipe
// skips the points before it, a file seeks.
TEST_P(ReaderReadStop, AStopEndsTheReadAndTheReaderReadsOn) {
    Opened file(dir_.file("f"), bytes_, GetParam().piped);
    ASSERT_FALSE(file.path().empty());
    Reader reader = Reader::open(file.path(), {.threads = GetParam().threads});
    const uint64_t count = reader.point_count();
    for (const bool requested_before : {false, true}) {
        SCOPED_TRACE(requested_before ? "stop requested before" : "stop requested by the progress");
        std::stop_source stop;
        if (requested_before) stop.request_stop();
        std::vector<uint64_t> heard;
        const ReadControl control{.stop = stop.get_token(), .progress = [&](uint64_t stored) {
                                      heard.push_back(stored);
                                      if (heard.size() == GetParam().stopping_call) stop.request_stop();
                                  }};
        test::ColumnArrays arrays = test::ColumnArrays::for_reader(reader, count);
        const uint64_t first = requested_before ? count / 3 : 0;
        EXPECT_THROW(reader.read(first, count / 3, arrays.buffers(), control), Cancelled);
        EXPECT_EQ(heard.size(), requested_before ? 0u : GetParam().stopping_call);
        for (const uint64_t stored : heard) EXPECT_LT(stored, count / 3);
    }
    const test::ReadOutcome rest = test::read_range(reader, 2 * (count / 3), count - 2 * (count / 3));
    ASSERT_TRUE(rest.complete) << rest.message;
    EXPECT_TRUE(rest.arrays == whole_.arrays.slice(2 * (count / 3), count - 2 * (count / 3)));
}

// What the progress throws ends the read and comes out of it; it heard
// points stored all the way, never more than the range.
TEST_P(ReaderReadStop, WhatTheProgressThrowsComesOut) {
    Opened file(dir_.file("f"), bytes_, GetParam().piped);
    ASSERT_FALSE(file.path().empty());
    Reader reader = Reader::open(file.path(), {.threads = GetParam().threads});
    const uint64_t count = reader.point_count();
    struct Thrown {};
    uint64_t calls = 0;
    const ReadControl throwing{.progress = [&](uint64_t) {
        if (++calls == GetParam().stopping_call) throw Thrown{};
    }};
    test::ColumnArrays arrays = test::ColumnArrays::for_reader(reader, count);
    EXPECT_THROW(reader.read(0, count / 2, arrays.buffers(), throwing), Thrown);
    EXPECT_EQ(calls, GetParam().stopping_call);

    std::vector<uint64_t> heard;
    const ReadControl listening{.progress = [&](uint64_t stored) { heard.push_back(stored); }};
    test::ColumnArrays rest = test::ColumnArrays::for_reader(reader, count - count / 2);
    reader.read(count / 2, count - count / 2, rest.buffers(), listening);
    EXPECT_TRUE(rest == whole_.arrays.slice(count / 2, count - count / 2));
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), 0u);
    for (size_t i = 1; i < heard.size(); ++i) EXPECT_LE(heard[i - 1], heard[i]);
    EXPECT_LE(heard.back(), count - count / 2);
}

INSTANTIATE_TEST_SUITE_P(Files, ReaderReadStop, testing::ValuesIn(kStopFiles),
                         [](const testing::TestParamInfo<StopFile>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrine
