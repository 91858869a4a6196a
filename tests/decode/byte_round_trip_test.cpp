/*
 * Runs byte-array items through the version 1 and version 2 encoders and checks that the matching
 * decoders return them exactly. The parameterized test covers item and chunk sizes with generated
 * data, a second test lets two decoders take turns on one stream, and a third feeds hand-chosen
 * values whose results can be worked out on paper. In the tests that drive the coders directly, a
 * first item is handed over raw through init() and only the items after it are coded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "decode/arith_decoder.h"
#include "decode/items/byte_decoder_v1.h"
#include "decode/items/byte_decoder_v2.h"
#include "las/byte_stream_in_memory.h"
#include "tests/support/arith_encoder.h"
#include "tests/support/byte_encoder_v1.h"
#include "tests/support/byte_encoder_v2.h"
#include "tests/support/encoder_symbol_model.h"
#include "tests/support/integer_compressor.h"
#include "tests/support/item_round_trip.h"

namespace tavrine {
namespace {

// Extra bytes as files carry them: some constant, some counting (and
// wrapping past 255), some noisy around a level, some anything, with whole
// items repeated now and then. Position i behaves as kind i % 4.
std::vector<uint8_t> extra_bytes(size_t count, uint32_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    // All items lie back to back, so item n starts at n * size.
    std::vector<uint8_t> items(count * size);
    std::vector<uint8_t> b(size);
    for (size_t n = 0; n < count; ++n) {
        // One item in eight skips the update and so repeats the previous one, because b keeps its
        // contents between rounds. If that happens at the very start, the item is all zeros.
        if (rng() % 8 != 0) {
            for (uint32_t i = 0; i < size; ++i) {
                switch (i % 4) {
                    case 0: b[i] = 0x5A; break;
                    // Steps of 1 to 3, cut to a byte: 254 + 3 = 257 is stored as 1.
                    case 1: b[i] = static_cast<uint8_t>(b[i] + 1 + rng() % 3); break;
                    // Stays within 124 to 132.
                    case 2: b[i] = static_cast<uint8_t>(128 + static_cast<int>(rng() % 9) - 4); break;
                    default: b[i] = static_cast<uint8_t>(rng()); break;
                }
            }
        }
        std::copy(b.begin(), b.end(), items.begin() + static_cast<std::ptrdiff_t>(n * size));
    }
    return items;
}

// One combination to test; all three values also go into the test's name.
struct RoundTripCase {
    int version;
    uint32_t size;
    size_t chunk_size;
};

class ByteRoundTripTest : public testing::TestWithParam<RoundTripCase> {};

TEST_P(ByteRoundTripTest, DecodesEveryItemExactly) {
    const auto& [version, size, chunk_size] = GetParam();
    // The seed depends on the size alone, so both versions are tried on the same random sequence.
    const std::vector<uint8_t> items = extra_bytes(items_for_chunk_size(2000, chunk_size), size, 31 + size);
    ArithEncoder arith_encoder;
    ArithDecoder arith_decoder;
    CodedChunks coded;
    // Declared outside the branches because it is used after them. The encoders can be local: only
    // their coded result is needed later.
    std::unique_ptr<ItemDecoder> decoder;
    if (version == 1) {
        ByteEncoderV1 encoder(arith_encoder, size);
        coded = encode_item_chunks(items, size, chunk_size, encoder, arith_encoder);
        decoder = std::make_unique<ByteDecoderV1>(arith_decoder, size);
    } else {
        ByteEncoderV2 encoder(arith_encoder, size);
        coded = encode_item_chunks(items, size, chunk_size, encoder, arith_encoder);
        decoder = std::make_unique<ByteDecoderV2>(arith_decoder, size);
    }
    const DecodedChunks decoded = decode_item_chunks(items, size, chunk_size, coded, *decoder, arith_decoder);
    EXPECT_TRUE(decoded.inits_ok);
    EXPECT_TRUE(decoded.ends_match);
    const size_t bad = first_differing_item(items, decoded.items, size);
    // The expected index is the item count, one past the last item, which stands for no difference
    // found.
    EXPECT_EQ(bad, items.size() / size) << "first wrong item " << bad;
}

std::vector<RoundTripCase> round_trip_cases() {
    std::vector<RoundTripCase> cases;
    for (int version : {1, 2}) {
        for (uint32_t size = 1; size <= 9; ++size) {
            // Two versions, nine sizes and three chunk sizes make 54 cases. The values are spelled
            // as size_t because a braced list in a loop needs a single element type.
            for (size_t chunk_size : {size_t{1'000'000}, size_t{2}, size_t{300}}) cases.push_back({version, size, chunk_size});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(VersionsSizesChunks, ByteRoundTripTest, testing::ValuesIn(round_trip_cases()),
                         [](const testing::TestParamInfo<RoundTripCase>& info) {
                             // Built by appending: g++ 12 warns falsely (-Wrestrict) on "literal" + std::string.
                             std::string name = "v";
                             // Gives names such as v2_size5_chunks300, which differ for each
                             // combination and use only characters allowed in a test name.
                             name += std::to_string(info.param.version);
                             name += "_size";
                             name += std::to_string(info.param.size);
                             name += "_chunks";
                             name += std::to_string(info.param.chunk_size);
                             return name;
                         });

// Two BYTE items in one point are two decoders on one coded stream, taking
// turns; each keeps its own size and state.
TEST(ByteDecoders, TwoItemsOfOnePointDecodeIndependently) {
    for (int version : {1, 2}) {
        SCOPED_TRACE("version " + std::to_string(version));
        const std::vector<uint8_t> a = extra_bytes(500, 3, 41);
        const std::vector<uint8_t> b = extra_bytes(500, 5, 43);
        ArithEncoder arith_encoder;
        std::vector<uint8_t> coded;
        // Generic, because the two versions' encoders are different types. Both encoders passed in
        // must be built on arith_encoder, whose output goes to coded.
        auto encode = [&](auto& ea, auto& eb) {
            ea.init(a.data());
            eb.init(b.data());
            arith_encoder.start_encoding(coded);
            // Starts at 1, since item 0 went to init(). The order a, then b is part of the coded
            // data, and the reading loop below has to repeat it.
            for (size_t n = 1; n < 500; ++n) {
                ea.write(a.data() + n * 3);
                eb.write(b.data() + n * 5);
            }
            arith_encoder.finish_encoding();
        };
        ArithDecoder arith_decoder;
        std::unique_ptr<ItemDecoder> da;
        std::unique_ptr<ItemDecoder> db;
        if (version == 1) {
            ByteEncoderV1 ea(arith_encoder, 3), eb(arith_encoder, 5);
            encode(ea, eb);
            da = std::make_unique<ByteDecoderV1>(arith_decoder, 3);
            db = std::make_unique<ByteDecoderV1>(arith_decoder, 5);
        } else {
            ByteEncoderV2 ea(arith_encoder, 3), eb(arith_encoder, 5);
            encode(ea, eb);
            da = std::make_unique<ByteDecoderV2>(arith_decoder, 3);
            db = std::make_unique<ByteDecoderV2>(arith_decoder, 5);
        }
        // Each decoder gets its own first item as the starting point for what follows; swapping
        // the two would give wrong differences from the first read on.
        ASSERT_TRUE(da->init(a.data()));
        ASSERT_TRUE(db->init(b.data()));
        ByteStreamInMemory stream(coded);
        ASSERT_TRUE(arith_decoder.start_decoding(&stream));
        // Shared by both decoders, so it must hold the larger item of 5 bytes. Each result is
        // compared before the other decoder overwrites it.
        uint8_t out[8];
        for (size_t n = 1; n < 500; ++n) {
            da->read(out);
            ASSERT_TRUE(std::equal(out, out + 3, a.data() + n * 3)) << "item a " << n;
            db->read(out);
            ASSERT_TRUE(std::equal(out, out + 5, b.data() + n * 5)) << "item b " << n;
        }
        arith_decoder.end_decoding();
        // Both decoders together must use up the coded bytes exactly, with none left over.
        EXPECT_EQ(static_cast<size_t>(stream.position()), coded.size());
    }
}

// Hand-coded streams: a previous 250 and a difference symbol of 10 give 4
// (version 2); the 8-bit correction from 250 to 4 folds the same way
// (version 1); an unchanged byte is the symbol 0 or the correction 0; and
// each position has its own model, whatever the others saw.
TEST(ByteDecoders, HandCodedBytesDecodeToTheWorkedValues) {
    const uint8_t first[3] = {250, 7, 0};
    // Worked out modulo 256 with the differences 10, 0, 255 and then 0, 2, 1: 250 + 10 = 260 gives
    // 4 and 0 + 255 stays 255; in the second item 7 + 2 = 9 and 255 + 1 = 256 gives 0.
    const std::vector<std::array<uint8_t, 3>> expected = {{4, 7, 255}, {4, 9, 0}};
    for (int version : {1, 2}) {
        SCOPED_TRACE("version " + std::to_string(version));
        ArithEncoder arith_encoder;
        std::vector<uint8_t> coded;
        // The compressor and the symbol models are both set up in either round, but only the one
        // that fits the version writes to the stream.
        IntegerCompressor compressor(arith_encoder, 8, 3);
        compressor.init_encoding();
        std::vector<std::unique_ptr<EncoderSymbolModel>> models;
        for (int i = 0; i < 3; ++i) {
            models.push_back(arith_encoder.new_symbol_model(256));
            arith_encoder.reset_symbol_model(*models.back());
        }
        arith_encoder.start_encoding(coded);
        if (version == 1) {
            // The arguments are the previous byte, the new byte and the byte's position. The
            // second group of three therefore starts from the first item's results 4, 7 and 255,
            // not from first.
            compressor.compress(250, 4, 0);
            compressor.compress(7, 7, 1);
            compressor.compress(0, 255, 2);
            compressor.compress(4, 4, 0);
            compressor.compress(7, 9, 1);
            compressor.compress(255, 0, 2);
        } else {
            const uint32_t symbols[] = {10, 0, 255, 0, 2, 1};
            // Six symbols are two items of three bytes, so k % 3 is the byte position and picks
            // that position's model.
            for (size_t k = 0; k < 6; ++k) arith_encoder.encode_symbol(*models[k % 3], symbols[k]);
        }
        arith_encoder.finish_encoding();

        ArithDecoder arith_decoder;
        std::unique_ptr<ItemDecoder> decoder;
        if (version == 1) {
            decoder = std::make_unique<ByteDecoderV1>(arith_decoder, 3);
        } else {
            decoder = std::make_unique<ByteDecoderV2>(arith_decoder, 3);
        }
        // Sets the previous values 250, 7 and 0 that the first read builds on.
        ASSERT_TRUE(decoder->init(first));
        ByteStreamInMemory stream(coded);
        ASSERT_TRUE(arith_decoder.start_decoding(&stream));
        for (const auto& want : expected) {
            std::array<uint8_t, 3> got;
            // The second round also checks that the decoder has kept the item it just returned as
            // its new previous one.
            decoder->read(got.data());
            EXPECT_EQ(got, want);
        }
    }
}

}  // namespace
}  // namespace tavrine
