/*
 * Pins the numbers inside the adaptive symbol model: counts, cumulative table, lookup table,
 * update schedule and resets. A model must be reset before use; decoding then raises the count of
 * the symbol found, and when the countdown runs out, an adaptation adds the update period to the
 * total and rebuilds the cumulative table on a scale of 2^15. Several tests skip the decoder,
 * editing the counts and calling adapt() themselves. They must keep the sum of the counts equal to
 * total_count plus update_period, as real decodes would.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <tuple>
#include <vector>

#include "decode/arith_decoder.h"
#include "decode/symbol_model.h"
#include "las/byte_stream_in_memory.h"
#include "tests/support/arith_encoder.h"

namespace tavrine {
namespace {

// The first countdown is (4 + 6) >> 1 = 5, so the fifth decode triggers the adaptation. The
// encoder's twin model goes through the same adaptation, as coder and decoder must agree on the
// table for every symbol.
TEST(SymbolModelTest, FreshFourSymbolModelAndItsFirstAdaptation) {
    ArithDecoder decoder;
    auto model = decoder.new_symbol_model(4);
    EXPECT_FALSE(model->is_ready());
    ASSERT_TRUE(decoder.reset_symbol_model(*model));
    EXPECT_EQ(model->cumulative, (std::vector<uint16_t>{0, 1u << 13, 1u << 14, 3u << 13}));
    EXPECT_EQ(model->total_count, 4u);
    EXPECT_EQ(model->countdown, 5u);

    std::vector<uint8_t> bytes;
    ArithEncoder encoder;
    auto twin = encoder.new_symbol_model(4);
    ASSERT_TRUE(encoder.reset_symbol_model(*twin));
    encoder.start_encoding(bytes);
    for (int i = 0; i < 5; ++i) encoder.encode_symbol(*twin, 2);
    encoder.finish_encoding();

    ByteStreamInMemory stream(bytes);
    ASSERT_TRUE(decoder.start_decoding(&stream));
    for (int i = 0; i < 4; ++i) ASSERT_EQ(decoder.decode_symbol(*model), 2u);
    EXPECT_EQ(model->cumulative[3], 3u << 13);  // not yet adapted
    ASSERT_EQ(decoder.decode_symbol(*model), 2u);
    EXPECT_EQ(model->counts, (std::vector<uint32_t>{1, 1, 6, 1}));
    EXPECT_EQ(model->total_count, 9u);
    // The scale is 2^31 divided by the total, rounded down, and an entry is the sum of the earlier
    // counts times the scale, shifted down by 16. With counts 1, 1, 6, 1 the sums 0, 1, 2, 8 give
    // 0, 3640, 7281, 29127.
    const uint32_t scale = 0x80000000u / 9;
    EXPECT_EQ(model->cumulative, (std::vector<uint16_t>{0, scale >> 16, (2 * scale) >> 16, (8 * scale) >> 16}));
    // The period grows by a quarter, rounded down: 5 * 5 / 4 = 6.
    EXPECT_EQ(model->update_period, 6u);
    EXPECT_EQ(model->countdown, 6u);
    EXPECT_EQ(stream.position(), static_cast<int64_t>(bytes.size()));
}

TEST(SymbolModelTest, LookupTableSizeFollowsTheAlphabet) {
    struct Case {
        uint32_t num_symbols, lookup_size, lookup_shift;
    };
    // Sizes sit on both sides of each step. From 5 symbols up the table has the smallest power of
    // two that is at least four times the alphabet: 16 symbols give 64, 17 give 128. Size times
    // 2^shift is 2^15 throughout, so the shift maps any quotient below 2^15 to a slot.
    const Case cases[] = {
        {2, 0, 0},       {4, 0, 0},       {5, 32, 10},     {8, 32, 10},      {9, 64, 9},
        {16, 64, 9},     {17, 128, 8},    {32, 128, 8},    {33, 256, 7},
        {64, 256, 7},    {65, 512, 6},    {128, 512, 6},   {129, 1024, 5},   {256, 1024, 5},
        {257, 2048, 4},  {512, 2048, 4},  {513, 4096, 3},  {1024, 4096, 3},  {1025, 8192, 2},
        {2048, 8192, 2},
    };
    for (const Case& c : cases) {
        SymbolModel model(c.num_symbols);
        ASSERT_TRUE(model.reset()) << c.num_symbols;
        EXPECT_EQ(model.lookup_size, c.lookup_size) << c.num_symbols;
        EXPECT_EQ(model.lookup_shift, c.lookup_shift) << c.num_symbols;
        // A search reads slot t and slot t + 1, so the last slot needs an entry beyond
        // lookup_size.
        EXPECT_EQ(model.lookup_table.size(), c.lookup_size == 0 ? 0 : c.lookup_size + 2);
        EXPECT_EQ(model.last_symbol, c.num_symbols - 1);
        EXPECT_EQ(model.total_count, c.num_symbols);
        EXPECT_EQ(model.countdown, (c.num_symbols + 6) >> 1);

        // A model made for encoding has no lookup table at any size, yet its cumulative table must
        // equal the decoder's.
        SymbolModel for_encoding(c.num_symbols, true);
        ASSERT_TRUE(for_encoding.reset());
        EXPECT_EQ(for_encoding.lookup_size, 0u);
        EXPECT_TRUE(for_encoding.lookup_table.empty());
        EXPECT_EQ(for_encoding.cumulative, model.cumulative);
    }
}

TEST(SymbolModelTest, FirstResetRejectsAlphabetsOutsideTwoTo2048) {
    for (const uint32_t n : {0u, 1u, 2049u, 65536u}) {
        SymbolModel model(n);
        EXPECT_FALSE(model.reset()) << n;
        EXPECT_FALSE(model.is_ready()) << n;
    }
}

// For any counts, the table range for a quotient q must contain the symbol
// s with cumulative[s] <= q < cumulative[s + 1] (2^15 past the last symbol),
// for every quotient a valid stream can give (below 2^15 + 2^6).
TEST(SymbolModelTest, LookupTableBracketsTheSymbolOfEveryQuotient) {
    std::mt19937 rng(5);
    for (const uint32_t n : {5u, 8u, 16u, 17u, 31u, 64u, 200u, 1024u, 2048u}) {
        for (int round = 0; round < 4; ++round) {
            SymbolModel model(n);
            ASSERT_TRUE(model.reset());
            // Skewed counts: a few symbols dominate, many stay at 1.
            for (uint32_t k = 0; k < n; ++k) {
                // The last round can push the total past 32768, so that tables built from halved
                // counts are covered too.
                model.counts[k] = 1 + (rng() % 8 == 0 ? rng() % (round == 3 ? 30000 : 50) : 0);
            }
            // adapt() adds the period to the total; starting from zero, the total becomes the true
            // sum of the edited counts.
            model.update_period = 0;
            model.total_count = 0;
            for (const uint32_t c : model.counts) model.update_period += c;
            model.adapt();
            // Kept across quotients: q only rises, so the right symbol never moves back.
            uint32_t s = 0;
            // Quotients past 2^15 come from the interval's rounding (up to
            // 2^6 more) or from damaged data; the decoder looks them up as
            // 2^15 - 1, which every table brackets as the last symbol.
            for (uint32_t q = 0; q < 0x8000 + 64; ++q) {
                while (s < model.last_symbol && model.cumulative[s + 1] <= q) ++s;
                const uint32_t t = std::min(q, 0x7FFFu) >> model.lookup_shift;
                ASSERT_LE(model.lookup_table[t], s) << n << " symbols, q " << q;
                // The upper bound is one past the entry, giving the half-open range from table[t]
                // to table[t + 1] + 1, which must hold s.
                ASSERT_GE(model.lookup_table[t + 1] + 1, s + 1) << n << " symbols, q " << q;
            }
        }
    }
}

// Rounding up keeps a count of 1 at 1, where rounding down would leave the symbol no room: (1 + 1)
// / 2 = 1, (2 + 1) / 2 = 1, (32766 + 1) / 2 = 16383. The total is then summed afresh.
TEST(SymbolModelTest, CountsHalveRoundingUpPastTheLimit) {
    SymbolModel model(3);
    ASSERT_TRUE(model.reset());
    model.counts = {1, 2, 32766};
    model.total_count = 3;
    model.update_period = 32766;  // the increments since the last adaptation
    model.adapt();                // 32769 passes 32768
    EXPECT_EQ(model.counts, (std::vector<uint32_t>{1, 1, 16383}));
    EXPECT_EQ(model.total_count, 16385u);
    const uint32_t scale = 0x80000000u / 16385;
    EXPECT_EQ(model.cumulative, (std::vector<uint16_t>{0, scale >> 16, (2 * scale) >> 16}));
}

TEST(SymbolModelTest, UpdatePeriodGrowsToItsLimit) {
    SymbolModel model(10);
    ASSERT_TRUE(model.reset());
    std::vector<uint32_t> periods = {model.update_period};
    for (int i = 0; i < 12; ++i) {
        // Stands for a full period of decodes of symbol 0, keeping counts and total in step.
        model.counts[0] += model.update_period;
        model.adapt();
        periods.push_back(model.update_period);
    }
    // Each period is 5/4 of the one before, rounded down, as 18 gives 22. After 97 comes 121, then
    // 151, which is cut to the limit.
    EXPECT_EQ(periods, (std::vector<uint32_t>{8, 10, 12, 15, 18, 22, 27, 33, 41, 51, 63, 78, 97}));
    for (int i = 0; i < 10; ++i) {
        model.counts[0] += model.update_period;
        model.adapt();
    }
    EXPECT_EQ(model.update_period, 128u);  // (10 + 6) * 8
    EXPECT_EQ(model.countdown, 128u);
}

TEST(SymbolModelTest, LaterResetsReuseTheTablesAndRestoreTheStart) {
    SymbolModel model(300);
    ASSERT_TRUE(model.reset());
    const std::vector<uint16_t> start = model.cumulative;
    const uint16_t* tables = model.cumulative.data();
    model.counts[7] += 5000;
    model.update_period = 5000;
    model.adapt();
    // Guards the checks below: had the adaptation changed nothing, a reset that did nothing would
    // pass.
    ASSERT_NE(model.cumulative, start);
    ASSERT_TRUE(model.reset());
    EXPECT_EQ(model.cumulative, start);
    // The same address shows that the reset wrote into the existing storage.
    EXPECT_EQ(model.cumulative.data(), tables);
    EXPECT_EQ(model.counts, std::vector<uint32_t>(300, 1));
    EXPECT_EQ(model.countdown, 153u);
}

// Initial counts are taken when every symbol keeps a count and the total
// stays within the count limit; the scale then follows their real total.
TEST(SymbolModelTest, InitialCounts) {
    SymbolModel model(4);
    const std::vector<uint32_t> counts = {1, 2, 3, 4};
    ASSERT_TRUE(model.reset(counts));
    EXPECT_EQ(model.counts, counts);
    EXPECT_EQ(model.total_count, 10u);
    const uint32_t scale = 0x80000000u / 10;
    EXPECT_EQ(model.cumulative, (std::vector<uint16_t>{0, scale >> 16, (3 * scale) >> 16, (6 * scale) >> 16}));
    // The countdown follows the alphabet size, not the total of 10.
    EXPECT_EQ(model.countdown, 5u);

    const std::vector<std::vector<uint32_t>> refused = {
        {1, 2, 3},            // one short
        {1, 0, 1, 1},         // a symbol without room
        {1, 1, 1, 32766},     // 32769 in all
    };
    for (const auto& bad : refused) EXPECT_FALSE(model.reset(bad));
    // A total of exactly 32768 is still accepted, and the refusals before it do not stop the model
    // from taking good counts.
    EXPECT_TRUE(model.reset(std::vector<uint32_t>{1, 1, 1, 32765}));
}

// A reset after any number of decodes, or after a reset to other counts,
// leaves the model exactly as a new one; the decodes straddle the first
// adaptation, where a reset that wrongly thought the model untouched would
// keep its counts.
TEST(SymbolModelTest, EveryResetGivesTheStateOfANewModel) {
    std::mt19937 random(7);
    std::vector<uint8_t> bytes(1 << 16);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    // Compares what decoding can change; the fields left out, such as lookup_shift, follow from
    // the alphabet size.
    auto state = [](const SymbolModel& m) {
        return std::make_tuple(m.cumulative, m.counts, m.lookup_table, m.total_count, m.update_period, m.countdown);
    };
    for (const uint32_t symbols : {2u, 5u, 256u, 2048u}) {
        SymbolModel fresh(symbols);
        ASSERT_TRUE(fresh.reset());
        const uint32_t first_period = (symbols + 6) >> 1;
        // For 256 symbols the first period is 131, so 130, 131 and 132 decodes end just before, at
        // and just after the first adaptation.
        for (const uint32_t decodes : {0u, 1u, first_period - 1, first_period, first_period + 1, 3000u}) {
            for (const bool counts_first : {false, true}) {
                SymbolModel model(symbols);
                ASSERT_TRUE(model.reset());
                if (counts_first) {
                    std::vector<uint32_t> counts(symbols, 1);
                    counts[0] = 9;
                    ASSERT_TRUE(model.reset(counts));
                }
                ArithDecoder decoder;
                ByteStreamInMemory stream(bytes);
                ASSERT_TRUE(decoder.start_decoding(&stream));
                for (uint32_t i = 0; i < decodes; ++i) decoder.decode_symbol(model);
                ASSERT_TRUE(model.reset());
                EXPECT_EQ(state(model), state(fresh))
                    << symbols << " symbols, " << decodes << " decodes" << (counts_first ? ", counts first" : "");
                // This reset meets a model that has not been used since the last one, and must
                // still leave the same state.
                ASSERT_TRUE(model.reset());
                EXPECT_EQ(state(model), state(fresh)) << symbols << " symbols, reset twice";
            }
        }
    }
}

}  // namespace
}  // namespace tavrine
