// Counts every allocation of the process while a writer writes points: the
// hot path must not allocate. Replacing the global allocation functions is why
// this sits in its own file.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "textwrite/text_point_writer.h"
#include "writer_test_support.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// The replaced operator new takes its memory from malloc, so free is the match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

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
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    for (test::Mode mode : {test::Mode::txt, test::Mode::pts, test::Mode::ptx}) {
        TextPointWriter writer;
        test::set_mode(writer, mode);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(writer.open(stream, &header, "xyzXYZtRGBsianrcupedMmwW012", std::nullopt));
        const long before = allocations.load();
        // Enough points that the output buffer is flushed many times.
        for (int n = 0; n < 2000; ++n) writer.write_point(point);
        const long after = allocations.load();
        writer.close();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(after - before, 0) << "mode " << static_cast<int>(mode);
    }
    std::fclose(stream);
}

}  // namespace
}  // namespace tavrine
