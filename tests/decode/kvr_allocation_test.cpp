#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "kvr_test_points.h"
#include "tests/support/allocation_counter.h"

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

        test::AllocationCounter counter;
        int read = 0;
        while (read < 200 && reading.read()) ++read;
        const bool seeked = reading.seek(200, 3) && reading.read() && reading.seek(4, 150) && reading.read();
        counter.stop();
        EXPECT_EQ(read, 200);
        EXPECT_TRUE(seeked);
        EXPECT_EQ(counter.count(), 0);
    }
}

TEST(KvrAllocation, TheCounterSeesAllocations) {
    test::AllocationCounter counter;
    auto probe = std::make_unique<std::vector<int>>(3);
    counter.stop();
    EXPECT_GE(counter.count(), 2);
}

}  // namespace
}  // namespace tavrine
