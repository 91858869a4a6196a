// Writing a point is the hot path: it must not allocate.

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/allocation_counter.h"
#include "tests/support/temporary_stream.h"
#include "textwrite/text_point_writer.h"
#include "writer_test_support.h"

namespace tavrine {
namespace {

TEST(TextPointWriterAllocation, WritingPointsAllocatesNothing) {
    LasHeader header;
    header.z_scale_factor = 0.3;  // the trimmed form too
    test::add_extra_attribute(header, 5, 4);
    test::add_extra_attribute(header, 10, 8, 0x18, 2.0, 1.0);
    test::add_extra_attribute(header, 9, 4);
    LasPoint point;
    point.x = 123456789;
    point.z = -987654321;
    point.gps_time = 1e300;  // the longest "%.6f" there is
    test::set_extra_bytes(point, std::vector<uint8_t>(12, 0x7F));  // attribute 2 lies beyond: warned once
    std::FILE* stream = test::temporary_stream();
    ASSERT_NE(stream, nullptr);
    for (test::Mode mode : {test::Mode::txt, test::Mode::pts, test::Mode::ptx}) {
        TextPointWriter writer;
        test::set_mode(writer, mode);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(writer.open(stream, &header, "xyzXYZtRGBsianrcupedMmwW012", std::nullopt));
        test::AllocationCounter counter;
        // Enough points that the output buffer is flushed many times.
        for (int n = 0; n < 2000; ++n) writer.write_point(point);
        counter.stop();
        writer.close();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(counter.count(), 0) << "mode " << static_cast<int>(mode);
    }
    std::fclose(stream);
}

}  // namespace
}  // namespace tavrine
