/*
 * Checks that reading and seeking points makes no heap allocation, for the plain and the rescaling
 * reader over five point formats, and that the counter used for this does notice allocations.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "lasread/las_file_reader.h"
#include "lasread/rescaling_las_file_reader.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/las_file_builder.h"
#include "tests/support/temp_file.h"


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
        // Counting starts after open, so whatever opening allocates is left out, and it stops
        // before the expectations run.
        test::AllocationCounter counter;
        int read = 0;
        while (reader->read_point()) ++read;
        const bool seeked = reader->seek(3) && reader->read_point();
        counter.stop();
        EXPECT_EQ(read, 50);
        EXPECT_TRUE(seeked);
        EXPECT_EQ(counter.count(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, LasPointAllocationTest, testing::Values(0, 3, 5, 6, 10));

TEST(LasPointAllocationTest, TheCounterSeesAllocations) {
    test::AllocationCounter counter;
    // The vector object is one allocation and its buffer for three ints is another, hence at least
    // 2.
    auto probe = std::make_unique<std::vector<int>>(3);
    counter.stop();
    EXPECT_GE(counter.count(), 2);
}

}  // namespace
}  // namespace tavrine
