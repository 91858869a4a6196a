/*
 * Plays short coded streams, with symbols and predictions worked out by hand, into the version 1
 * and version 2 GPS time decoders and compares the times they read. Each example holds a version,
 * a first time, a script and the times that must follow. The first time reaches the decoder
 * through init and is not in the coded bytes, so a script begins with the second. A separate test
 * holds version 2 to its limit on switches within one read.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "decode/arith_decoder.h"
#include "decode/item_reader.h"
#include "decode/items/gps_time11_decoder_v1.h"
#include "decode/items/gps_time11_decoder_v2.h"
#include "decode/items/gps_time11_shared.h"
#include "las/byte_stream_in_memory.h"
#include "tests/support/arith_encoder.h"
#include "tests/support/encoder_symbol_model.h"
#include "tests/support/integer_compressor.h"

namespace tavrine {
namespace {

// A coded stream written symbol by symbol, with predictions worked out by
// hand rather than by an item encoder: a decoder that predicts differently
// from these hand values decodes other times. Symbol counts and contexts are
// those of the version being scripted.
class Script {
public:
    // The three counts size the models and so must match the version scripted: 3, 512 and 6 for
    // version 1, or 6, 516 and 9 for version 2. Models are reset before the first symbol is coded.
    Script(uint32_t zero_delta_symbols, uint32_t delta_symbols, uint32_t contexts)
        : zero_delta_model(arith.new_symbol_model(zero_delta_symbols)),
          delta_model(arith.new_symbol_model(delta_symbols)),
          time_compressor(arith, 32, contexts) {
        arith.reset_symbol_model(*zero_delta_model);
        arith.reset_symbol_model(*delta_model);
        time_compressor.init_encoding();
        arith.start_encoding(bytes);
    }

    Script& zero(uint32_t s) { arith.encode_symbol(*zero_delta_model, s); return *this; }
    Script& delta(uint32_t s) { arith.encode_symbol(*delta_model, s); return *this; }
    // The time moves by `d`, coded against the hand-made `prediction`.
    Script& d(int32_t prediction, int32_t d, uint32_t context) {
        // Only the correction d - prediction is coded, so the decoder gets d back only if it
        // reaches the same prediction: with prediction -1 and d = 4 the stream carries 5.
        time_compressor.compress(prediction, d, context);
        return *this;
    }
    Script& raw64(uint64_t v) { arith.write_raw_u64(v); return *this; }
    Script& raw32(uint32_t v) { arith.write_raw_u32(v); return *this; }

    // The reference points into this object, so the Script must outlive its use. The bytes are
    // complete only after this call.
    const std::vector<uint8_t>& finish() {
        arith.finish_encoding();
        return bytes;
    }

private:
    ArithEncoder arith;
    std::vector<uint8_t> bytes;
    std::unique_ptr<EncoderSymbolModel> zero_delta_model;
    std::unique_ptr<EncoderSymbolModel> delta_model;
    IntegerCompressor time_compressor;
};

struct Example {
    const char* name;
    int version;
    uint64_t first_time;
    std::function<void(Script&)> script;
    std::vector<uint64_t> expected;  // the times read after the first
};

int32_t upper(uint64_t t) { return static_cast<int32_t>(t >> 32); }

// Neighbouring upper halves differ by 0x101, so each step from one to the next is far beyond a
// signed 32-bit difference. The lower halves include 1, all ones, the top bit alone and zero, to
// show up a raw half that is sign-extended.
constexpr uint64_t kA1 = 0x41D0'0001'2345'6789ull;
constexpr uint64_t kA2 = 0x41D0'0102'0000'0001ull;
constexpr uint64_t kA3 = 0x41D0'0203'FFFF'FFFFull;
constexpr uint64_t kA4 = 0x41D0'0304'8000'0000ull;
constexpr uint64_t kA5 = 0x41D0'0405'0000'0000ull;

const Example kExamples[] = {
    {"v1_quarter_of_negative_reference_truncates_towards_zero", 1, 1000,
     // D = -7; symbol 0 predicts -7 / 4 = -1, so a coded 5 above it is d = 4.
     [](Script& s) { s.zero(1).d(0, -7, 0).delta(0).d(-1, 4, 2); },
     {993, 997}},
    {"v1_fourth_deviation_replaces_reference", 1, 0,
     [](Script& s) {
         s.zero(1).d(0, 10, 0);
         // Four differences in a row deviate from the prediction 509 x 10. The fourth, 5004,
         // becomes the reference, so symbol 1 takes the time from 20020 to 25024.
         for (int i = 1; i <= 4; ++i) s.delta(509).d(5090, 5000 + i, 5);
         s.delta(1).d(5004, 5004, 1);  // predicted from the new reference
     },
     {10, 5011, 10013, 15016, 20020, 25024}},
    {"v1_small_and_largest_multiples_share_the_deviation_count", 1, 0,
     [](Script& s) {
         s.zero(1).d(0, 40, 0);
         // Symbol 0 predicts 40 / 4 = 10 and symbol 509 predicts 20360, yet both feed one count:
         // two of each make four, and the last difference, 4, replaces 40.
         s.delta(0).d(10, 1, 2).delta(0).d(10, 2, 2);
         s.delta(509).d(509 * 40, 3, 5).delta(509).d(509 * 40, 4, 5);
         s.delta(2).d(8, 8, 3);  // 2 x the new reference 4
     },
     {40, 41, 43, 46, 50, 58}},
    {"v1_zero_delta_raw_time_keeps_reference_zero", 1, 5,
     [](Script& s) { s.zero(2).raw64(0xDEAD'BEEF'0123'4567ull).zero(0).zero(1).d(0, -1, 0); },
     {0xDEAD'BEEF'0123'4567ull, 0xDEAD'BEEF'0123'4567ull, 0xDEAD'BEEF'0123'4566ull}},
    {"v1_raw_time_keeps_reference", 1, 0,
     [](Script& s) { s.zero(1).d(0, 100, 0).delta(510).raw64(1ull << 62).delta(2).d(200, 200, 3); },
     {100, 1ull << 62, (1ull << 62) + 200}},
    {"v1_unchanged_symbols_still_write_the_time", 1, 77,
     [](Script& s) { s.zero(0).zero(1).d(0, 3, 0).delta(511); },
     {77, 80, 80}},
    {"v1_multiples_wrap_in_32_bits", 1, 0,
     // 16 x 2^28 wraps to 0; 10 x -2^28 = -2^31 - 2^29 wraps to 2^31 - 2^29.
     [](Script& s) {
         // In version 1 symbol 1 replaces the reference, so -2^28 is what the multiple 10 is taken
         // of.
         s.zero(1).d(0, 1 << 28, 0).delta(16).d(0, 5, 4).delta(1).d(1 << 28, -(1 << 28), 1);
         s.delta(10).d(0x6000'0000, 7, 4);
     },
     {1ull << 28, (1ull << 28) + 5, 5, 12}},
    {"v1_difference_is_sign_extended_and_time_wraps", 1, 0xFFFF'FFFF'FFFF'FFFEull,
     [](Script& s) { s.zero(1).d(0, 5, 0).delta(1).d(5, -7, 1); },
     {3, 0xFFFF'FFFF'FFFF'FFFCull}},
    {"v2_same_reference_symbol_keeps_reference", 2, 1000,
     [](Script& s) { s.zero(1).d(0, 20, 0).delta(1).d(20, 23, 1).delta(1).d(20, 20, 1); },
     {1020, 1043, 1063}},
    {"v2_small_difference_predicted_from_zero", 2, 1000,
     [](Script& s) { s.zero(1).d(0, 20, 0).delta(0).d(0, 3, 7); },
     {1020, 1023}},
    {"v2_new_sequence_with_equal_upper_half", 2, 0x41B2'3456'789A'BCDEull,
     [](Script& s) { s.zero(2).d(0x41B23456, 0x41B23456, 8).raw32(1); },
     {0x41B2'3456'0000'0001ull}},
    {"v2_five_new_sequences_go_round_the_ring", 2, 0x41C0'0000'0000'0000ull,
     [](Script& s) {
         uint64_t current = 0x41C0'0000'0000'0000ull;
         // Each upper half is predicted from the time just written, so current must follow every
         // t. The new sequences take places 1, 2, 3, 0 and 1, and A5 overwrites A1.
         for (uint64_t t : {kA1, kA2, kA3, kA4, kA5}) {
             s.zero(2).d(upper(current), upper(t), 8).raw32(static_cast<uint32_t>(t));
             current = t;
         }
         // Now in sequence 1 (A5); A4 took sequence 0, the chunk's first.
         s.zero(3).zero(0);  // 1 -> 2
         // Switch symbol s moves s - 2 places round the ring of four, here from 2 past 3 to 0. It
         // yields no time itself, so another symbol must follow; 0 repeats the last time of the
         // sequence reached.
         s.zero(4).zero(0);  // 2 -> 0
         s.zero(5).zero(0);  // 0 -> 3
         s.zero(4).zero(0);  // 3 -> 1
     },
     {kA1, kA2, kA3, kA4, kA5, kA2, kA4, kA3, kA5}},
    {"v2_switch_515_from_sequence_2_goes_to_1", 2, 0x41C0'0000'0000'0000ull,
     [](Script& s) {
         s.zero(2).d(upper(0x41C0'0000'0000'0000ull), upper(kA1), 8).raw32(static_cast<uint32_t>(kA1));
         s.zero(2).d(upper(kA1), upper(kA2), 8).raw32(static_cast<uint32_t>(kA2));
         s.zero(1).d(0, 50, 0);
         // The difference 50 gave sequence 2 a reference, so its next symbol comes from the delta
         // model, where 515 moves three places: (2 + 3) mod 4 = 1. Sequence 1 has no reference
         // difference yet, so the zero-delta model is used again.
         s.delta(515).zero(0);
     },
     {kA1, kA2, kA2 + 50, kA1}},
    {"v2_negative_and_extreme_multiples", 2, 1'000'000,
     [](Script& s) {
         s.zero(1).d(0, 100, 0);
         // Symbols from 501 to 510 stand for negative multiples: 500 - 505 = -5, so the prediction
         // is -500, and the actual -498 takes 1000100 to 999602.
         s.delta(505).d(-500, -498, 5);
         s.delta(510).d(-1000, -1000, 6);  // deviation 1
         s.delta(500).d(50000, 50000, 4);  // deviation 2
         s.delta(511);
         s.delta(0).d(0, 7, 7).delta(0).d(0, 7, 7);  // deviations 3 and 4: D = 7
         s.delta(2).d(14, 14, 2);
     },
     {1'000'100, 999'602, 998'602, 1'048'602, 1'048'602, 1'048'609, 1'048'616, 1'048'630}},
};

void PrintTo(const Example& e, std::ostream* os) { *os << e.name; }

class GpsTime11ExampleTest : public testing::TestWithParam<Example> {};

TEST_P(GpsTime11ExampleTest, DecodesTheHandWorkedTimes) {
    const Example& e = GetParam();
    std::unique_ptr<Script> script = e.version == 1 ? std::make_unique<Script>(3, 512, 6)
                                                    : std::make_unique<Script>(6, 516, 9);
    e.script(*script);
    const std::vector<uint8_t>& coded = script->finish();

    ArithDecoder arith;
    std::unique_ptr<ItemDecoder> decoder;
    if (e.version == 1) {
        decoder = std::make_unique<GpsTime11DecoderV1>(arith);
    } else {
        decoder = std::make_unique<GpsTime11DecoderV2>(arith);
    }
    uint8_t item[8];
    GpsTime11Item::store(item, e.first_time);
    ASSERT_TRUE(decoder->init(item));
    ByteStreamInMemory stream(coded);
    ASSERT_TRUE(arith.start_decoding(&stream));
    for (size_t i = 0; i < e.expected.size(); ++i) {
        std::fill(std::begin(item), std::end(item), 0xAA);  // every read writes the whole item
        decoder->read(item);
        EXPECT_EQ(GpsTime11Item::load(item), e.expected[i]) << "time " << i;
    }
    arith.end_decoding();
    // Right times alone would not show a decoder that takes too few or too many bytes; the
    // position after end_decoding does.
    EXPECT_EQ(static_cast<size_t>(stream.position()), coded.size());
}

INSTANTIATE_TEST_SUITE_P(Examples, GpsTime11ExampleTest, testing::ValuesIn(kExamples),
                         [](const testing::TestParamInfo<Example>& info) { return info.param.name; });

// A sequence is never more than three switches away, so a long run of them
// is damaged data (a run of FF bytes decodes as one): past the bound the read
// ends as the data's end would, instead of grinding on for hours.
TEST(GpsTime11DecoderV2, SwitchRunsEndAsDamagedDataPastTheirBound) {
    const uint32_t bound = gps_time11_v2::kMaxSwitchesPerTime;
    for (const uint32_t switches : {bound, bound + 1}) {
        SCOPED_TRACE(std::to_string(switches) + " switches");
        Script script(6, 516, 9);
        // Each 3 moves one place on from sequence 0, where init put the time, so the bound must be
        // a multiple of four for the first round to end there.
        for (uint32_t i = 0; i < switches; ++i) script.zero(3);
        script.zero(0);
        const std::vector<uint8_t>& coded = script.finish();

        ArithDecoder arith;
        GpsTime11DecoderV2 decoder(arith);
        uint8_t item[8];
        GpsTime11Item::store(item, 0x41C0'0000'0000'0000ull);
        ASSERT_TRUE(decoder.init(item));
        ByteStreamInMemory stream(coded);
        ASSERT_TRUE(arith.start_decoding(&stream));
        if (switches <= bound) {
            decoder.read(item);  // back in sequence 0 after whole laps of the ring
            EXPECT_EQ(GpsTime11Item::load(item), 0x41C0'0000'0000'0000ull);
        } else {
            EXPECT_THROW(decoder.read(item), EndOfData);
        }
    }
}

}  // namespace
}  // namespace tavrine
