#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "decode/arith_decoder.h"
#include "decode/integer_decompressor.h"
#include "las/byte_stream_in_memory.h"
#include "tests/support/arith_encoder.h"
#include "tests/support/integer_compressor.h"

namespace tavrine {
namespace {

constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();

TEST(IntegerDecompressorTest, CorrectorLimitsFollowBitsOrRange) {
    struct Case {
        uint32_t value_bits, value_range;
        uint32_t corrector_bits, corrector_range;
        int32_t corrector_min, corrector_max;
    };
    const Case cases[] = {
        {8, 0, 8, 256, -128, 127},
        {16, 0, 16, 65536, -32768, 32767},
        {32, 0, 32, 0, kMin32, kMax32},
        {0, 0, 32, 0, kMin32, kMax32},
        {40, 0, 32, 0, kMin32, kMax32},
        {1, 0, 1, 2, -1, 0},
        {31, 0, 31, 1u << 31, -(1 << 30), (1 << 30) - 1},
        {16, 1000, 10, 1000, -500, 499},  // a range overrides the bits
        {0, 1024, 10, 1024, -512, 511},
        {0, 1025, 11, 1025, -512, 512},
        {0, 2, 1, 2, -1, 0},
    };
    ArithDecoder decoder;
    ArithEncoder encoder;
    for (const Case& c : cases) {
        const IntegerDecompressor d(decoder, c.value_bits, 1, 8, c.value_range);
        EXPECT_EQ(d.corrector_bits, c.corrector_bits) << c.value_bits << "/" << c.value_range;
        EXPECT_EQ(d.corrector_range, c.corrector_range) << c.value_bits << "/" << c.value_range;
        EXPECT_EQ(d.corrector_min, c.corrector_min) << c.value_bits << "/" << c.value_range;
        EXPECT_EQ(d.corrector_max, c.corrector_max) << c.value_bits << "/" << c.value_range;
        // The test compressor derives the same limits on its own.
        const IntegerCompressor e(encoder, c.value_bits, 1, 8, c.value_range);
        EXPECT_EQ(e.corrector_bits, c.corrector_bits);
        EXPECT_EQ(e.corrector_range, c.corrector_range);
        EXPECT_EQ(e.corrector_min, c.corrector_min);
        EXPECT_EQ(e.corrector_max, c.corrector_max);
    }
}

// One correction coded by hand with fresh encoder models, so the class
// layout and the folding are pinned independently of the test compressor:
// class k, then the place within the class (its high modelled bits through a
// model of 2^min(k, 8) symbols, the rest raw).
struct HandCoded {
    uint32_t value_bits, value_range;
    int32_t prediction;
    uint32_t k;      // the class
    uint32_t place;  // the k-bit value within the class
    int32_t expected;
};

std::vector<uint8_t> code_by_hand(const HandCoded& c, uint32_t corrector_bits) {
    std::vector<uint8_t> bytes;
    ArithEncoder encoder;
    EncoderSymbolModel class_model(corrector_bits + 1);
    EXPECT_TRUE(class_model.reset());
    encoder.start_encoding(bytes);
    encoder.encode_symbol(class_model, c.k);
    if (c.k == 0) {
        EncoderBitModel bit_model;
        encoder.encode_bit(bit_model, c.place);
    } else if (c.k < 32) {
        const uint32_t raw_bits = c.k > 8 ? c.k - 8 : 0;
        EncoderSymbolModel place_model(1u << (c.k - raw_bits));
        EXPECT_TRUE(place_model.reset());
        encoder.encode_symbol(place_model, c.place >> raw_bits);
        encoder.write_raw_bits(c.place & ((1u << raw_bits) - 1), raw_bits);
    }
    encoder.finish_encoding();
    return bytes;
}

TEST(IntegerDecompressorTest, ClassesAndFoldingOfHandCodedCorrections) {
    const HandCoded cases[] = {
        // 8 bits: 250 + 10 folds to 4 (10 is class 4, place 9);
        // 3 - 5 folds to 254 (-5 is class 3, place -5 + 7).
        {8, 0, 250, 4, 9, 4},
        {8, 0, 3, 3, 2, 254},
        {8, 0, 100, 8, 127, 228},  // -128: the lower end of class 8
        // 16 bits: 65535 + 2 folds to 1; 0 - 1 folds to 65535.
        {16, 0, 65535, 1, 1, 1},
        {16, 0, 0, 1, 0, 65535},
        {16, 0, 7, 0, 0, 7},
        {16, 0, 7, 0, 1, 8},
        {16, 0, 7, 2, 0, 4},   // -3
        {16, 0, 7, 2, 3, 11},  // 4
        // Class 16 of 16 bits: place 32767 is -32768 (high 127 modelled, low 255 raw).
        {16, 0, 40000, 16, 32767, 40000 - 32768},
        {16, 0, 40000, 9, 0x1FF, 40000 + 512},
        // 32 bits wrap without folding; class 32 is the smallest correction
        // and reads nothing more; class 31 sends 23 raw bits (the long path).
        {32, 0, 5, 32, 0, kMin32 + 5},
        {32, 0, 1, 31, 0x7FFFFFFE, kMin32},
        {32, 0, -10, 31, 0, kMax32 - 8},  // -10 - (2^31 - 1), wrapped
        {32, 0, kMax32, 1, 1, kMin32 + 1},
        // A range of 1000: -500 is class 9, place 11; 100 - 500 folds to 600.
        {0, 1000, 100, 9, 11, 600},
    };
    for (const HandCoded& c : cases) {
        ArithDecoder decoder;
        IntegerDecompressor d(decoder, c.value_bits, 1, 8, c.value_range);
        ASSERT_TRUE(d.init_decoding());
        const std::vector<uint8_t> bytes = code_by_hand(c, d.corrector_bits);
        ByteStreamInMemory stream(bytes);
        ASSERT_TRUE(decoder.start_decoding(&stream));
        EXPECT_EQ(d.decompress(c.prediction), c.expected)
            << c.value_bits << " bits, prediction " << c.prediction << ", class " << c.k
            << ", place " << c.place;
        EXPECT_EQ(d.last_k(), c.k);
        EXPECT_EQ(stream.position(), static_cast<int64_t>(bytes.size()));
    }
}

// Damaged data: a start on FF FF FF FF puts code_value at the top of the
// interval, where every symbol decodes as its model's last. Class 16, place
// model symbol 255, and then the 8 raw bits give 2^8, one bit wider than
// asked. The place is (255 << 8) | 2^8 = 0xFF00 (OR, not addition), so the
// correction is 0xFF01 and 1000 folds to 745; the decoder is back inside its
// interval.
TEST(IntegerDecompressorTest, RawLowBitsOneBitWiderAreOredUnderTheModelledBits) {
    const std::vector<uint8_t> bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00};
    ArithDecoder decoder;
    IntegerDecompressor d(decoder, 16, 1, 8, 0);
    ASSERT_TRUE(d.init_decoding());
    ByteStreamInMemory stream(bytes);
    ASSERT_TRUE(decoder.start_decoding(&stream));
    EXPECT_EQ(d.decompress(1000), 745);
    EXPECT_EQ(d.last_k(), 16u);
    EXPECT_EQ(decoder.get_code_value(), 0u);
    EXPECT_EQ(decoder.get_interval_length(), 0x0F887700u);
    EXPECT_EQ(stream.position(), 6);
}

// Contexts have class models of their own; the models of the places within
// a class are shared. Coded by hand: a run in context 1 adapts its class model
// and the class-2 place model; context 0 then starts from a fresh class model
// but must continue on the adapted place model.
TEST(IntegerDecompressorTest, ContextsShareOnlyThePlaceModels) {
    std::vector<uint8_t> bytes;
    ArithEncoder encoder;
    EncoderSymbolModel class_models[2] = {EncoderSymbolModel(17), EncoderSymbolModel(17)};
    EncoderSymbolModel class2_places(4);
    ASSERT_TRUE(class_models[0].reset() && class_models[1].reset() && class2_places.reset());
    struct Step {
        uint32_t context;
        uint32_t place;  // in class 2: 0 = -3, 1 = -2, 2 = 3, 3 = 4
    };
    std::vector<Step> steps(40, Step{1, 2});
    steps.push_back({0, 1});
    steps.push_back({0, 3});
    steps.push_back({1, 0});
    encoder.start_encoding(bytes);
    for (const Step& step : steps) {
        encoder.encode_symbol(class_models[step.context], 2);
        encoder.encode_symbol(class2_places, step.place);
    }
    encoder.finish_encoding();

    ArithDecoder decoder;
    IntegerDecompressor d(decoder, 16, 2);
    ASSERT_TRUE(d.init_decoding());
    ByteStreamInMemory stream(bytes);
    ASSERT_TRUE(decoder.start_decoding(&stream));
    const int32_t corrections[] = {-3, -2, 3, 4};
    for (size_t i = 0; i < steps.size(); ++i) {
        ASSERT_EQ(d.decompress(1000, steps[i].context), 1000 + corrections[steps[i].place]) << "step " << i;
        ASSERT_EQ(d.last_k(), 2u);
    }
    EXPECT_EQ(stream.position(), static_cast<int64_t>(bytes.size()));
}

// Random and extreme values through compressor and decompressor, over
// several chunks coded back to back: every value comes back, every class is
// met, and each chunk ends exactly where the next begins.
TEST(IntegerDecompressorTest, RoundTripsAcrossWidthsContextsAndChunks) {
    struct Case {
        uint32_t value_bits, context_count, value_range;
    };
    const Case cases[] = {{8, 6, 0}, {16, 4, 0}, {32, 22, 0}, {0, 1, 0}, {12, 3, 0}, {0, 2, 1000}};
    std::mt19937 rng(9);
    for (const Case& c : cases) {
        ArithEncoder encoder;
        IntegerCompressor compressor(encoder, c.value_bits, c.context_count, 8, c.value_range);
        const uint32_t range = compressor.corrector_range;
        auto draw = [&](uint32_t kind) -> int32_t {
            const uint32_t v = rng();
            const uint32_t bits = 1 + rng() % 32;
            const uint32_t small = v >> (32 - bits);  // every magnitude class
            uint32_t value = kind == 0 ? small : kind == 1 ? v : kind == 2 ? 0u : ~0u;
            if (kind == 4) value = 0x80000000u;
            if (range != 0) value %= range;
            return static_cast<int32_t>(value);
        };
        struct Item {
            int32_t prediction, real;
            uint32_t context;
        };
        std::vector<std::vector<Item>> chunks(3);
        std::vector<uint8_t> bytes;
        std::vector<size_t> chunk_ends;
        for (auto& chunk : chunks) {
            ASSERT_TRUE(compressor.init_encoding());
            encoder.start_encoding(bytes);
            int32_t previous = 0;
            for (int i = 0; i < 3000; ++i) {
                Item item;
                item.context = rng() % c.context_count;
                item.prediction = i % 2 ? previous : draw(rng() % 5);
                item.real = i % 3 ? draw(rng() % 5)
                                  : static_cast<int32_t>(static_cast<uint32_t>(item.prediction) + draw(0) % 5);
                // Half the modulus away: the one correction of the top class.
                if (i % 7 == 0) {
                    item.real = static_cast<int32_t>(static_cast<uint32_t>(item.prediction) +
                                                     (range == 0 ? 0x80000000u : range / 2));
                }
                if (range != 0) item.real = static_cast<int32_t>(static_cast<uint32_t>(item.real) % range);
                compressor.compress(item.prediction, item.real, item.context);
                chunk.push_back(item);
                previous = item.real;
            }
            encoder.finish_encoding();
            chunk_ends.push_back(bytes.size());
        }

        ArithDecoder decoder;
        IntegerDecompressor d(decoder, c.value_bits, c.context_count, 8, c.value_range);
        ByteStreamInMemory stream(bytes);
        std::vector<bool> classes_met(d.corrector_bits + 1, false);
        for (size_t n = 0; n < chunks.size(); ++n) {
            ASSERT_TRUE(d.init_decoding());
            ASSERT_TRUE(decoder.start_decoding(&stream));
            for (size_t i = 0; i < chunks[n].size(); ++i) {
                const Item& item = chunks[n][i];
                ASSERT_EQ(d.decompress(item.prediction, item.context), item.real)
                    << c.value_bits << " bits, chunk " << n << ", item " << i;
                classes_met[d.last_k()] = true;
            }
            decoder.end_decoding();
            ASSERT_EQ(stream.position(), static_cast<int64_t>(chunk_ends[n]));
        }
        // With a range that is not a power of two the top class holds no
        // correction in corrector_min .. corrector_max (1000: class 10 would
        // be -1023 .. -512 and 513 .. 1024).
        const bool top_reachable = range == 0 || (range & (range - 1)) == 0;
        for (uint32_t k = 0; k < classes_met.size() - (top_reachable ? 0 : 1); ++k) {
            EXPECT_TRUE(classes_met[k]) << c.value_bits << " bits: class " << k << " never met";
        }
    }
}

}  // namespace
}  // namespace tavrine
