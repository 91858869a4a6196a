/*
 * Feeds 64 KiB of generated bytes to both versions of the point10 decoder and counts the points
 * that come out. Each case picks a decoder version, a byte pattern and a seed, so a failing case
 * repeats exactly. One stream and one decoder serve all chunks of a case: each chunk starts with a
 * new raw first item and goes on in the stream where the last chunk stopped.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "decode/arith_decoder.h"
#include "decode/items/point10_decoder_v1.h"
#include "decode/items/point10_decoder_v2.h"
#include "las/byte_stream_in.h"
#include "las/byte_stream_in_memory.h"

namespace tavrine {
namespace {

// The order must match the name table in garbage_case_name, which is indexed by the enumerator's
// value.
enum class Fill { random, zeros, ones, alternating };

struct GarbageCase {
    int version;
    Fill fill;
    uint32_t seed;
};

std::vector<uint8_t> garbage(Fill fill, uint32_t seed, size_t size) {
    std::vector<uint8_t> bytes(size);
    std::mt19937 rng(seed);
    for (size_t i = 0; i < size; ++i) {
        switch (fill) {
            case Fill::random: bytes[i] = static_cast<uint8_t>(rng()); break;
            case Fill::zeros: bytes[i] = 0x00; break;
            case Fill::ones: bytes[i] = 0xFF; break;
            case Fill::alternating: bytes[i] = i % 2 ? 0xFF : 0x00; break;
        }
    }
    return bytes;
}

class Point10GarbageTest : public testing::TestWithParam<GarbageCase> {};

// Bytes that no encoder wrote must give some points and then EndOfData,
// never an access outside a table (the sanitizer build checks that). Chunks
// of 500 points re-run init with whatever models the garbage made.
TEST_P(Point10GarbageTest, DecodesUntilTheBytesRunOutWithoutFault) {
    const GarbageCase& c = GetParam();
    const std::vector<uint8_t> bytes = garbage(c.fill, c.seed, 64 * 1024);
    ByteStreamInMemory stream(bytes);
    ArithDecoder arith;
    std::unique_ptr<ItemDecoder> decoder;
    if (c.version == 1) {
        decoder = std::make_unique<Point10DecoderV1>(arith);
    } else {
        decoder = std::make_unique<Point10DecoderV2>(arith);
    }

    // Seeded one apart from the garbage, so that the raw items do not repeat the bytes of the
    // stream.
    std::mt19937 rng(c.seed + 1);
    uint8_t item[20];
    size_t points = 0;
    bool ended = false;
    // The limit is checked only between chunks, so a case whose bytes last stops at exactly 20000
    // points, after 40 chunks.
    while (!ended && points < 20000) {
        for (uint8_t& b : item) b = static_cast<uint8_t>(rng());
        ASSERT_TRUE(decoder->init(item));
        try {
            ASSERT_TRUE(arith.start_decoding(&stream));
            for (int i = 0; i < 500; ++i, ++points) decoder->read(item);
        } catch (const EndOfData&) {
            ended = true;
        }
        arith.end_decoding();
    }
    // More than 1000 points means that two full chunks were decoded and a third begun, so init ran
    // on used models.
    EXPECT_GT(points, 1000u);
}

std::vector<GarbageCase> garbage_cases() {
    std::vector<GarbageCase> cases;
    for (int version : {1, 2}) {
        for (uint32_t seed : {1u, 2u, 3u}) cases.push_back({version, Fill::random, seed});
        // The seed does not change these fills; it only feeds the raw items.
        for (Fill fill : {Fill::zeros, Fill::ones, Fill::alternating}) cases.push_back({version, fill, 0});
    }
    return cases;
}

// Gives names such as v1_random_2; gtest needs them unique and made of letters, digits and
// underscores.
std::string garbage_case_name(const testing::TestParamInfo<GarbageCase>& info) {
    const char* fills[] = {"random", "zeros", "ones", "alternating"};
    const GarbageCase& c = info.param;
    // Built by appending: g++ 12 warns falsely (-Wrestrict) on "literal" + std::string.
    std::string name = "v";
    name += std::to_string(c.version);
    name += '_';
    name += fills[static_cast<int>(c.fill)];
    name += '_';
    name += std::to_string(c.seed);
    return name;
}

INSTANTIATE_TEST_SUITE_P(All, Point10GarbageTest, testing::ValuesIn(garbage_cases()),
                         garbage_case_name);

}  // namespace
}  // namespace tavrine
