// The writer on a stream that takes a given number of bytes and then refuses
// every further write as a full disk would: the failure is reported, never
// taken for success, and nothing lands after the gap.

#include <gtest/gtest.h>

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "writer_test_support.h"

namespace tavrine {
namespace {

using test::Mode;

// Takes the first `capacity` bytes handed to it, then fails with ENOSPC. The
// stream has the C library's own buffer in front, as a file would.
class FullDiskStream {
public:
    explicit FullDiskStream(size_t capacity) : capacity_(capacity) {
        cookie_io_functions_t functions{};
        functions.write = &FullDiskStream::write;
        stream_ = fopencookie(this, "wb", functions);
    }
    ~FullDiskStream() {
        if (stream_ != nullptr) std::fclose(stream_);
    }
    FullDiskStream(const FullDiskStream&) = delete;
    FullDiskStream& operator=(const FullDiskStream&) = delete;

    std::FILE* stream() const { return stream_; }
    const std::string& accepted() const { return accepted_; }

private:
    static ssize_t write(void* cookie, const char* bytes, size_t size) {
        auto& self = *static_cast<FullDiskStream*>(cookie);
        const size_t room = self.capacity_ - self.accepted_.size();
        if (room == 0) {
            errno = ENOSPC;
            return -1;
        }
        const size_t taken = std::min(room, size);
        self.accepted_.append(bytes, taken);
        // The C library takes a short count from a cookie as the stream's
        // failure and asks no more; a file's write would be asked again and
        // give this error, so it is set here already.
        if (taken < size) errno = ENOSPC;
        return static_cast<ssize_t>(taken);
    }

    size_t capacity_;
    std::string accepted_;
    std::FILE* stream_ = nullptr;
};

// 4000 lines of about 27 bytes: more than the writer's 64 KiB buffer, so the
// first failures come from a flush in the middle of writing points.
constexpr int kPoints = 4000;

void fill_header(LasHeader& header) {
    header.x_scale_factor = header.y_scale_factor = header.z_scale_factor = 0.001;
    header.number_of_point_records = kPoints;
    header.vlrs.push_back(test::ptx_record("xyz"));
}

struct Outcome {
    std::string accepted;
    bool all_points_written = true;  // every write_point returned true
    int64_t close_result = 0;
    int write_error = 0;
};

Outcome write_to(FullDiskStream& sink, Mode mode) {
    LasHeader header;
    fill_header(header);
    LasPoint point;
    Outcome outcome;
    TextPointWriter writer;
    test::set_mode(writer, mode);
    EXPECT_TRUE(writer.open(sink.stream(), &header, "xyzi", std::nullopt));
    for (int i = 0; i < kPoints; ++i) {
        point.x = 1000000 + i;
        point.intensity = static_cast<uint16_t>(i);
        if (!writer.write_point(point)) {
            outcome.all_points_written = false;
            break;
        }
    }
    outcome.close_result = writer.close();
    outcome.write_error = writer.write_error();
    outcome.accepted = sink.accepted();
    return outcome;
}

std::string whole_output(Mode mode) {
    FullDiskStream sink(SIZE_MAX);
    testing::internal::CaptureStderr();  // the parse string warning of PTX
    const Outcome outcome = write_to(sink, mode);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(outcome.write_error, 0);
    return outcome.accepted;
}

TEST(TextPointWriterWriteFailure, IsReportedWhereverTheStreamFills) {
    const std::string pts = whole_output(Mode::pts);
    const std::string ptx = whole_output(Mode::ptx);
    const std::string txt = whole_output(Mode::txt);
    ASSERT_GT(txt.size(), size_t{64 * 1024});
    const size_t pts_header = pts.find("\r\n") + 2;
    ASSERT_GT(test::kPtxHeaderLines.size(), size_t{20});

    struct Case {
        const char* name;
        Mode mode;
        const std::string& whole;
        size_t capacity;
    };
    const Case cases[] = {
        {"nothing fits", Mode::txt, txt, 0},
        {"inside the PTS count line", Mode::pts, pts, 3},
        {"inside the PTX scan header", Mode::ptx, ptx, 20},
        {"inside the first point line", Mode::pts, pts, pts_header + 5},
        {"inside a point line of the second buffer", Mode::txt, txt, 64 * 1024 + 10},
        {"all but the last byte", Mode::ptx, ptx, ptx.size() - 1},
        {"all but the last byte", Mode::txt, txt, txt.size() - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(static_cast<int>(c.mode)));
        ASSERT_LT(c.capacity, c.whole.size());
        FullDiskStream sink(c.capacity);
        testing::internal::CaptureStderr();
        const Outcome outcome = write_to(sink, c.mode);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(outcome.close_result, -1);
        EXPECT_EQ(outcome.write_error, ENOSPC);
        EXPECT_STREQ(std::strerror(outcome.write_error), "No space left on device");
        // What reached the stream is the start of the text, with no gap.
        EXPECT_LE(outcome.accepted.size(), c.capacity);
        EXPECT_EQ(outcome.accepted, c.whole.substr(0, outcome.accepted.size()));
        // The first full buffer goes out while points are still coming: a
        // failure there stops them; later ones surface at close.
        EXPECT_EQ(outcome.all_points_written, c.capacity >= 64 * 1024);
    }
}

TEST(TextPointWriterWriteFailure, AStreamThatHoldsEverythingIsNoFailure) {
    const std::string txt = whole_output(Mode::txt);
    FullDiskStream sink(txt.size());
    const Outcome outcome = write_to(sink, Mode::txt);
    EXPECT_EQ(outcome.write_error, 0);
    EXPECT_TRUE(outcome.all_points_written);
    EXPECT_EQ(outcome.accepted, txt);
}

TEST(TextPointWriterWriteFailure, ANewOpenClearsTheError) {
    FullDiskStream full(0);
    FullDiskStream roomy(SIZE_MAX);
    LasHeader header;
    fill_header(header);
    LasPoint point;
    TextPointWriter writer;
    ASSERT_TRUE(writer.open(full.stream(), &header, "xyz", std::nullopt));
    writer.write_point(point);
    EXPECT_EQ(writer.close(), -1);
    EXPECT_EQ(writer.write_error(), ENOSPC);
    ASSERT_TRUE(writer.open(roomy.stream(), &header, "xyz", std::nullopt));
    EXPECT_EQ(writer.write_error(), 0);
    EXPECT_TRUE(writer.write_point(point));
    EXPECT_EQ(writer.close(), 19);
    EXPECT_EQ(roomy.accepted(), "0.000 0.000 0.000\r\n");
}

}  // namespace
}  // namespace tavrine
