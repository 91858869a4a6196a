#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <memory>
#include <vector>

#include "decode/arith_decoder.h"
#include "decode/item_reader.h"
#include "decode/items/rgb12_decoder_v1.h"
#include "decode/items/rgb12_decoder_v2.h"
#include "decode/items/rgb12_shared.h"
#include "las/byte_stream_in_memory.h"
#include "tests/support/arith_encoder.h"
#include "tests/support/encoder_symbol_model.h"
#include "tests/support/integer_compressor.h"

namespace tavrine {
namespace {

using Bytes = Rgb12Item::Bytes;

// A coded stream written symbol by symbol with hand-worked values, so that
// the decoders are pinned independently of the item encoders.
class Script {
public:
    explicit Script(int version)
        : mask_model(arith.new_symbol_model(version == 1 ? 64 : 128)), rgb_compressor(arith, 8, 6) {
        arith.reset_symbol_model(*mask_model);
        for (auto& model : byte_models) {
            model = arith.new_symbol_model(256);
            arith.reset_symbol_model(*model);
        }
        rgb_compressor.init_encoding();
        arith.start_encoding(bytes);
    }

    Script& mask(uint32_t m) { arith.encode_symbol(*mask_model, m); return *this; }
    // Version 2: a difference symbol with the model of item byte `i`.
    Script& symbol(int i, uint32_t s) { arith.encode_symbol(*byte_models[i], s); return *this; }
    // Version 1: byte `i` goes from `previous` to `value`.
    Script& change(int i, uint8_t previous, uint8_t value) {
        rgb_compressor.compress(previous, value, i);
        return *this;
    }

    const std::vector<uint8_t>& finish() {
        arith.finish_encoding();
        return bytes;
    }

private:
    ArithEncoder arith;
    std::vector<uint8_t> bytes;
    std::unique_ptr<EncoderSymbolModel> mask_model;
    std::array<std::unique_ptr<EncoderSymbolModel>, 6> byte_models;
    IntegerCompressor rgb_compressor;
};

struct Example {
    const char* name;
    int version;
    Bytes first;
    std::function<void(Script&)> script;
    std::vector<Bytes> expected;  // the colours read after the first
};

const Example kExamples[] = {
    {"v2_mask_0_copies_red_into_green_and_blue", 2, {0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A},
     [](Script& s) { s.mask(0); },
     {{0x34, 0x12, 0x34, 0x12, 0x34, 0x12}}},
    {"v2_colour_bit_alone_repeats_the_colour", 2, {0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A},
     [](Script& s) { s.mask(64); },
     {{0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A}}},
    {"v2_green_prediction_held_at_255", 2, {100, 0, 250, 0, 0, 0},
     // Red low up 10: green low predicted 255, not 260; plus 3 wraps to 2.
     [](Script& s) { s.mask(64 | 4 | 1).symbol(0, 10).symbol(2, 3); },
     {{110, 0, 2, 0, 0, 0}}},
    {"v2_predictions_held_at_0", 2, {20, 0, 5, 0, 3, 0},
     // Red low down 10: green low predicted 0, so 7 gives 7; blue low
     // predicted 3 + (-10 + 2) / 2 = -1, held at 0, so 1 gives 1.
     [](Script& s) { s.mask(64 | 16 | 4 | 1).symbol(0, 246).symbol(2, 7).symbol(4, 1); },
     {{10, 0, 7, 0, 1, 0}}},
    {"v2_blue_offset_truncates_towards_zero", 2, {50, 0, 80, 0, 100, 0},
     // Red low down 3, green copied: blue low moves by -3 / 2 = -1.
     [](Script& s) { s.mask(64 | 16 | 1).symbol(0, 253).symbol(4, 0); },
     {{47, 0, 80, 0, 99, 0}}},
    {"v2_symbols_come_red_low_high_green_low_blue_low_green_high_blue_high", 2, {0, 0, 0, 0, 0, 0},
     // Green low 1 + 3; blue low (1 + 4) / 2 + 5; green high 2 + 4;
     // blue high (2 + 6) / 2 + 6.
     [](Script& s) { s.mask(127).symbol(0, 1).symbol(1, 2).symbol(2, 3).symbol(4, 5).symbol(3, 4).symbol(5, 6); },
     {{1, 2, 4, 6, 7, 10}}},
    {"v2_green_and_blue_high_follow_red_high", 2, {0, 200, 0, 10, 0, 250},
     // Red high up 40: green high predicted 50, blue high 250 + 40 held at 255.
     [](Script& s) { s.mask(64 | 32 | 8 | 2).symbol(1, 40).symbol(3, 0).symbol(5, 1); },
     {{0, 240, 0, 50, 0, 0}}},
    {"v1_mask_0_repeats_the_colour", 1, {1, 2, 3, 4, 5, 6},
     [](Script& s) { s.mask(0); },
     {{1, 2, 3, 4, 5, 6}}},
    {"v1_changed_bytes_fold_into_a_byte", 1, {250, 2, 3, 4, 5, 3},
     [](Script& s) { s.mask(1 | 32).change(0, 250, 4).change(5, 3, 254).mask(2).change(1, 2, 0); },
     {{4, 2, 3, 4, 5, 254}, {4, 0, 3, 4, 5, 254}}},
};

void PrintTo(const Example& e, std::ostream* os) { *os << e.name; }

class Rgb12ExampleTest : public testing::TestWithParam<Example> {};

TEST_P(Rgb12ExampleTest, DecodesTheHandWorkedColours) {
    const Example& e = GetParam();
    Script script(e.version);
    e.script(script);
    const std::vector<uint8_t>& coded = script.finish();

    ArithDecoder arith;
    std::unique_ptr<ItemDecoder> decoder;
    if (e.version == 1) {
        decoder = std::make_unique<Rgb12DecoderV1>(arith);
    } else {
        decoder = std::make_unique<Rgb12DecoderV2>(arith);
    }
    ASSERT_TRUE(decoder->init(e.first.data()));
    ByteStreamInMemory stream(coded);
    ASSERT_TRUE(arith.start_decoding(&stream));
    for (size_t i = 0; i < e.expected.size(); ++i) {
        Bytes got;
        got.fill(0xAA);
        decoder->read(got.data());
        EXPECT_EQ(got, e.expected[i]) << "colour " << i;
    }
    arith.end_decoding();
    EXPECT_EQ(static_cast<size_t>(stream.position()), coded.size());
}

INSTANTIATE_TEST_SUITE_P(Examples, Rgb12ExampleTest, testing::ValuesIn(kExamples),
                         [](const testing::TestParamInfo<Example>& info) { return info.param.name; });

}  // namespace
}  // namespace tavrine
