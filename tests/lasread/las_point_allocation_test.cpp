#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "lasread/las_file_reader.h"
#include "lasread/rescaling_las_file_reader.h"
#include "tests/support/las_file_builder.h"
#include "tests/support/temp_file.h"

// Counts the allocations of this thread while counting is switched on. It
// replaces the global operator new of the whole lasread test binary, so it
// only counts and forwards otherwise.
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

class LasPointAllocationTest : public testing::TestWithParam<int> {};

TEST_P(LasPointAllocationTest, ReadingAPointAllocatesNothing) {
    const uint8_t format = static_cast<uint8_t>(GetParam());
    LasFileBuilder builder(4, format);
    for (int i = 0; i < 50; ++i) builder.add_point({.x = i, .extra_bytes = {1, 2}});
    const std::vector<uint8_t> bytes = builder.build();
    const TempFile file(bytes);

    LasFileReader plain;
    RescalingLasFileReader rescaling(0.001, 0.001, 0.001);
    for (LasFileReader* reader : {&plain, static_cast<LasFileReader*>(&rescaling)}) {
        ASSERT_TRUE(reader->open(file.path().c_str()));
        counting = true;
        allocations = 0;
        int read = 0;
        while (reader->read_point()) ++read;
        const bool seeked = reader->seek(3) && reader->read_point();
        counting = false;
        EXPECT_EQ(read, 50);
        EXPECT_TRUE(seeked);
        EXPECT_EQ(allocations, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, LasPointAllocationTest, testing::Values(0, 3, 5, 6, 10));

TEST(LasPointAllocationTest, TheCounterSeesAllocations) {
    counting = true;
    allocations = 0;
    auto probe = std::make_unique<std::vector<int>>(3);
    counting = false;
    EXPECT_GE(allocations, 2);
}

}  // namespace
}  // namespace tavrine
