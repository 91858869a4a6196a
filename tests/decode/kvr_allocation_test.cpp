#include <cstdlib>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "kvr_test_points.h"

// Counts the allocations of this thread while counting is switched on. It
// replaces the global operator new of the whole decode test binary (the one
// such replacement there), so it only counts and forwards otherwise.
namespace {
thread_local bool counting = false;
thread_local long allocations = 0;

void* allocate(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace tavrine {
namespace {

// Reading compressed points, across chunk starts and through seeks in both
// directions, allocates nothing: models, decoders and the scratch point are
// made once and reset per chunk.
TEST(KvrAllocation, ReadingAndSeekingAllocateNothing) {
    struct Case {
        uint8_t format;
        uint16_t version;
        uint32_t chunk_size;
    };
    for (const Case c : {Case{1, 1, 40}, Case{3, 2, 0}, Case{5, 2, 25}}) {
        SCOPED_TRACE(testing::Message() << "format " << int{c.format} << " v" << c.version);
        KvrFileBuilder b(c.format, c.version, c.format >= 4 ? 3 : 2);
        b.las.points = test::walk_points(200, 12, 2);
        b.descriptor.chunk_size = c.chunk_size;
        if (c.chunk_size == 0) b.chunk_points = std::vector<uint32_t>{30, 70, 1, 99};
        const KvrLayout kvr = b.build();
        test::KvrReading reading(kvr);
        ASSERT_TRUE(reading.open(kvr.point_data_start));

        // A first pass makes the models that the decoders create the first
        // time a byte value shows up; they are kept for the file's life.
        for (int i = 0; i < 200; ++i) ASSERT_TRUE(reading.read());
        ASSERT_TRUE(reading.seek(200, 0));

        counting = true;
        allocations = 0;
        int read = 0;
        while (read < 200 && reading.read()) ++read;
        const bool seeked = reading.seek(200, 3) && reading.read() && reading.seek(4, 150) && reading.read();
        counting = false;
        EXPECT_EQ(read, 200);
        EXPECT_TRUE(seeked);
        EXPECT_EQ(allocations, 0);
    }
}

TEST(KvrAllocation, TheCounterSeesAllocations) {
    counting = true;
    allocations = 0;
    auto probe = std::make_unique<std::vector<int>>(3);
    counting = false;
    EXPECT_GE(allocations, 2);
}

}  // namespace
}  // namespace tavrine
