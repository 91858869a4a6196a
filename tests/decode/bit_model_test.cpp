/*
 * Pins the arithmetic of the adaptive bit model: when it adapts, how its update period grows, how
 * its counts are halved and what a reset restores. The first test drives the model through real
 * decodes; the others set its fields by hand and call adapt() or the decoder's reset directly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "decode/arith_decoder.h"
#include "decode/bit_model.h"
#include "las/byte_stream_in_memory.h"

namespace tavrine {
namespace {

TEST(BitModelTest, FourZerosAdaptOnTheFourthDecode) {
    // All-zero bytes decode zeros: the code value stays at the interval's base.
    const std::vector<uint8_t> bytes(64, 0);
    ByteStreamInMemory stream(bytes);
    ArithDecoder decoder;
    auto model = decoder.new_bit_model();
    ASSERT_TRUE(decoder.start_decoding(&stream));
    // The first period is 4, so three decodes only run the countdown from 4 to 1.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(decoder.decode_bit(*model), 0u);
    EXPECT_EQ(model->zero_probability, 4096u);  // not yet adapted
    EXPECT_EQ(model->countdown, 1u);
    ASSERT_EQ(decoder.decode_bit(*model), 0u);
    EXPECT_EQ(model->zero_count, 5u);
    EXPECT_EQ(model->total_count, 6u);
    // The counts start at 1 zero of 2, so four zeros make 5 of 6. The share is scaled to 13 bits:
    // 8192 * 5 / 6, rounded down to 6826.
    EXPECT_EQ(model->zero_probability, (5 * (0x80000000u / 6)) >> 18);
    EXPECT_EQ(model->update_period, 5u);
    EXPECT_EQ(model->countdown, 5u);
}

TEST(BitModelTest, UpdatePeriodsGrowByFiveQuartersToSixtyFour) {
    const uint32_t periods[] = {4, 5, 6, 7, 8, 10, 12, 15, 18, 22, 27, 33, 41, 51, 63, 64, 64, 64};
    BitModel model;
    // Each step is period * 5 / 4 rounded down, so 5 gives 6 and 51 gives 63; 63 would give 78 and
    // is capped at 64. The loop stops one short because it also reads the next entry.
    for (size_t i = 0; i + 1 < std::size(periods); ++i) {
        ASSERT_EQ(model.update_period, periods[i]) << "adaptation " << i;
        model.adapt();
        EXPECT_EQ(model.countdown, periods[i + 1]);
    }
}

TEST(BitModelTest, CountsHalvePastTheLimitAndNeverLeaveTheOneBitEmpty) {
    struct Case {
        uint32_t zero_count, total_count, update_period;  // before adapt()
        uint32_t zero_after, total_after;
    };
    // The period is added to the total first, and only then is the limit tested: 8129 + 64 = 8193
    // becomes (8193 + 1) / 2 = 4097.
    const Case cases[] = {
        {100, 8100, 64, 100, 8164},     // 8164: still below the limit
        {100, 8129, 64, 50, 4097},      // 8193 halves, rounding up
        {8000, 8129, 64, 4000, 4097},
        {8191, 8130, 63, 4096, 4097},
        {8253, 8190, 64, 4127, 4128},   // halves to 4127 and 4127: the total moves up
    };
    for (const Case& c : cases) {
        BitModel model;
        model.zero_count = c.zero_count;
        model.total_count = c.total_count;
        model.update_period = c.update_period;
        model.adapt();
        EXPECT_EQ(model.zero_count, c.zero_after) << c.zero_count << "/" << c.total_count;
        EXPECT_EQ(model.total_count, c.total_after) << c.zero_count << "/" << c.total_count;
        EXPECT_EQ(model.zero_probability, (c.zero_after * (0x80000000u / c.total_after)) >> 18);
        // A probability of 8192 would hand the whole interval to the zero bit and make a one
        // impossible to code.
        EXPECT_LT(model.zero_probability, 8192u);
    }
}

TEST(BitModelTest, ResetRestoresTheStartValues) {
    ArithDecoder decoder;
    BitModel model;
    // Moves all five fields off their start values, so a field the reset forgot would show.
    model.zero_count = 77;
    model.total_count = 99;
    model.update_period = model.countdown = 64;
    model.zero_probability = 1;
    decoder.reset_bit_model(model);
    const BitModel fresh;
    EXPECT_EQ(model.zero_count, fresh.zero_count);
    EXPECT_EQ(model.total_count, 2u);
    EXPECT_EQ(model.update_period, 4u);
    EXPECT_EQ(model.countdown, 4u);
    EXPECT_EQ(model.zero_probability, 4096u);
}

}  // namespace
}  // namespace tavrine
