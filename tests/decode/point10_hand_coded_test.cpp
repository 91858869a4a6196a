#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "decode/arith_decoder.h"
#include "decode/items/point10_decoder_v1.h"
#include "decode/items/point10_decoder_v2.h"
#include "decode/items/point10_shared.h"
#include "las/byte_stream_in_memory.h"
#include "tests/support/arith_encoder.h"
#include "tests/support/encoder_symbol_model.h"
#include "tests/support/integer_compressor.h"

// Streams written step by step with the bare coder primitives, not with the
// item encoders: a round trip cannot see a rule that encoder and decoder get
// wrong the same way, these can. Each step below is one read of the decoder,
// in the order the item coding fixes.

namespace tavrine {
namespace {

std::unique_ptr<EncoderSymbolModel> fresh_model(ArithEncoder& enc, uint32_t symbols) {
    auto model = enc.new_symbol_model(symbols);
    enc.reset_symbol_model(*model);
    return model;
}

std::vector<Point10Item> decode_all(ItemDecoder& decoder, ArithDecoder& arith,
                                    const Point10Item& first, const std::vector<uint8_t>& bytes,
                                    size_t count) {
    uint8_t raw[Point10Item::kSize];
    first.store(raw);
    EXPECT_TRUE(decoder.init(raw));
    ByteStreamInMemory stream(bytes);
    EXPECT_TRUE(arith.start_decoding(&stream));
    std::vector<Point10Item> out;
    for (size_t i = 0; i < count; ++i) {
        decoder.read(raw);
        out.push_back(Point10Item::load(raw));
    }
    arith.end_decoding();
    EXPECT_EQ(static_cast<size_t>(stream.position()), bytes.size());
    return out;
}

TEST(Point10DecoderV2HandCodedTest, IntensityByClassAndZByGap) {
    Point10Item first;
    first.x = 1000;
    first.y = 2000;
    first.z = 5000;
    first.intensity = 777;
    first.flags = 0x09;  // return 1 of 1: class 0, gap 0
    first.classification = 2;
    first.point_source_ID = 5;

    std::vector<uint8_t> bytes;
    ArithEncoder enc;
    auto mask_model = fresh_model(enc, 64);
    auto flags_after_9 = fresh_model(enc, 256);
    auto flags_after_17 = fresh_model(enc, 256);
    auto scan_direction_0 = fresh_model(enc, 256);
    IntegerCompressor intensity(enc, 16, 4), dx(enc, 32, 2), dy(enc, 32, 22), z(enc, 32, 20);
    for (IntegerCompressor* ic : {&intensity, &dx, &dy, &z}) ASSERT_TRUE(ic->init_encoding());
    // Coordinates with x and y unchanged (classes 0, so the y and z contexts
    // are just `single`), z coded against the given prediction.
    auto still = [&](uint32_t single, int32_t z_prediction, int32_t z_real) {
        dx.compress(0, 0, single);
        dy.compress(0, 0, single);
        z.compress(z_prediction, z_real, single);
    };
    enc.start_encoding(bytes);
    // 1: empty mask; the intensity is 0, not 777, and z comes from 0.
    enc.encode_symbol(*mask_model, 0);
    still(1, 0, 42);
    // 2: intensity 500 for class 0, predicted from the class's 0.
    enc.encode_symbol(*mask_model, 16);
    intensity.compress(0, 500, 0);
    still(1, 42, 42);
    // 3: empty mask keeps 500.
    enc.encode_symbol(*mask_model, 0);
    still(1, 42, 42);
    // 4: return 1 of 2 (class 1, gap 1): the class has no intensity yet, and
    // gap 1 has no z yet.
    enc.encode_symbol(*mask_model, 32);
    enc.encode_symbol(*flags_after_9, 0x11);
    still(0, 0, 42);
    // 5: back to return 1 of 1: class 0 remembers 500.
    enc.encode_symbol(*mask_model, 32);
    enc.encode_symbol(*flags_after_17, 0x09);
    still(1, 42, 42);
    // 6: the scan angle moves by 128 with the model of scan direction 0: 0 -> -128.
    enc.encode_symbol(*mask_model, 4);
    enc.encode_symbol(*scan_direction_0, 128);
    still(1, 42, 42);
    // 7: x moves by 10 (class 4): y context 1 + 4, z context 1 + 2.
    enc.encode_symbol(*mask_model, 0);
    dx.compress(0, 10, 1);
    ASSERT_EQ(dx.last_k(), 4u);
    dy.compress(0, 0, 5);
    z.compress(42, 40, 3);
    enc.finish_encoding();

    ArithDecoder arith;
    Point10DecoderV2 decoder(arith);
    const auto got = decode_all(decoder, arith, first, bytes, 7);
    ASSERT_EQ(got.size(), 7u);

    struct Expect { uint8_t flags; uint16_t intensity; int32_t x, z; uint8_t scan; };
    const Expect expected[] = {
        {0x09, 0, 1000, 42, 0},   {0x09, 500, 1000, 42, 0}, {0x09, 500, 1000, 42, 0},
        {0x11, 0, 1000, 42, 0},   {0x09, 500, 1000, 42, 0}, {0x09, 500, 1000, 42, 0x80},
        {0x09, 500, 1010, 40, 0x80},
    };
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(got[i].flags, expected[i].flags);
        EXPECT_EQ(got[i].intensity, expected[i].intensity);
        EXPECT_EQ(got[i].x, expected[i].x);
        EXPECT_EQ(got[i].y, 2000);
        EXPECT_EQ(got[i].z, expected[i].z);
        EXPECT_EQ(got[i].scan_angle_rank, expected[i].scan);
        EXPECT_EQ(got[i].classification, 2);
        EXPECT_EQ(got[i].point_source_ID, 5);
    }
}

TEST(Point10DecoderV1HandCodedTest, MedianOfThreeContextsAndByteFields) {
    Point10Item first;
    first.z = 100;
    first.intensity = 10;
    first.flags = 0x09;
    first.classification = 1;
    first.scan_angle_rank = 0xFF;  // -1, predicted as 255

    std::vector<uint8_t> bytes;
    ArithEncoder enc;
    auto mask_model = fresh_model(enc, 64);
    auto flags_after_9 = fresh_model(enc, 256);
    auto class_after_1 = fresh_model(enc, 256);
    auto user_after_0 = fresh_model(enc, 256);
    IntegerCompressor dx(enc, 32, 1), dy(enc, 32, 20), z(enc, 32, 20), intensity(enc, 16, 1),
        scan(enc, 8, 2), source(enc, 16, 1);
    for (IntegerCompressor* ic : {&dx, &dy, &z, &intensity, &scan, &source}) {
        ASSERT_TRUE(ic->init_encoding());
    }
    enc.start_encoding(bytes);
    // 1: dx 3 (class 2) -> y context 2; dy -1 (class 1); h = 1.
    dx.compress(0, 3, 0);
    dy.compress(0, -1, 2);
    z.compress(100, 90, 1);
    enc.encode_symbol(*mask_model, 32 | 4 | 1);
    intensity.compress(10, 65535, 0);
    scan.compress(255, 0x80, 1);  // h < 3: context 1
    source.compress(0, 65535, 0);
    // 2: medians of {3, 0, 0} and {-1, 0, 0} are 0; dx -2 (class 2), dy 0.
    dx.compress(0, -2, 0);
    dy.compress(0, 0, 2);
    z.compress(90, 90, 1);
    enc.encode_symbol(*mask_model, 16 | 8 | 2);
    enc.encode_symbol(*flags_after_9, 0x3F);  // return 7 of 7
    enc.encode_symbol(*class_after_1, 200);
    enc.encode_symbol(*user_after_0, 1);
    // 3: dx 5 and dy 7 (class 3 each): h = 3, so scan context 0.
    dx.compress(0, 5, 0);
    dy.compress(0, 7, 3);
    z.compress(90, 1000, 3);
    enc.encode_symbol(*mask_model, 4);
    scan.compress(0x80, 0x7F, 0);
    // 4: median of {3, -2, 5} is 3: dx 3 is a correction of 0.
    dx.compress(3, 3, 0);
    dy.compress(0, 0, 0);
    z.compress(1000, 1000, 0);
    enc.encode_symbol(*mask_model, 0);
    enc.finish_encoding();

    ArithDecoder arith;
    Point10DecoderV1 decoder(arith);
    const auto got = decode_all(decoder, arith, first, bytes, 4);
    ASSERT_EQ(got.size(), 4u);

    Point10Item p = first;
    p.x = 3, p.y = -1, p.z = 90, p.intensity = 65535, p.scan_angle_rank = 0x80, p.point_source_ID = 65535;
    EXPECT_EQ(got[0], p);
    p.x = 1, p.flags = 0x3F, p.classification = 200, p.user_data = 1;
    EXPECT_EQ(got[1], p);
    p.x = 6, p.y = 6, p.z = 1000, p.scan_angle_rank = 0x7F;
    EXPECT_EQ(got[2], p);
    p.x = 9;
    EXPECT_EQ(got[3], p);
}

}  // namespace
}  // namespace tavrine
