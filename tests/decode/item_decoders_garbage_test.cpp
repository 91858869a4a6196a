#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "decode/arith_decoder.h"
#include "decode/item_reader.h"
#include "decode/items/byte_decoder_v1.h"
#include "decode/items/byte_decoder_v2.h"
#include "decode/items/gps_time11_decoder_v1.h"
#include "decode/items/gps_time11_decoder_v2.h"
#include "decode/items/rgb12_decoder_v1.h"
#include "decode/items/rgb12_decoder_v2.h"
#include "decode/items/wave_packet13_decoder_v1.h"
#include "las/byte_stream_in.h"
#include "las/byte_stream_in_memory.h"

namespace tavrine {
namespace {

struct Kind {
    std::string name;
    uint32_t item_size;
    std::function<std::unique_ptr<ItemDecoder>(ArithDecoder&)> make;
};

std::vector<Kind> kinds() {
    std::vector<Kind> all = {
        {"gps_time11_v1", 8, [](ArithDecoder& a) { return std::make_unique<GpsTime11DecoderV1>(a); }},
        {"gps_time11_v2", 8, [](ArithDecoder& a) { return std::make_unique<GpsTime11DecoderV2>(a); }},
        {"rgb12_v1", 6, [](ArithDecoder& a) { return std::make_unique<Rgb12DecoderV1>(a); }},
        {"rgb12_v2", 6, [](ArithDecoder& a) { return std::make_unique<Rgb12DecoderV2>(a); }},
        {"wave_packet13_v1", 29, [](ArithDecoder& a) { return std::make_unique<WavePacket13DecoderV1>(a); }},
    };
    for (uint32_t n = 1; n <= 9; ++n) {
        all.push_back({"byte_v1_size" + std::to_string(n), n,
                       [n](ArithDecoder& a) { return std::make_unique<ByteDecoderV1>(a, n); }});
        all.push_back({"byte_v2_size" + std::to_string(n), n,
                       [n](ArithDecoder& a) { return std::make_unique<ByteDecoderV2>(a, n); }});
    }
    return all;
}

// Garbage as damaged files give it: noise, and the runs of 00 and FF bytes
// that put the code value at the bottom or past the top of the interval.
std::vector<std::vector<uint8_t>> garbage_streams() {
    std::vector<std::vector<uint8_t>> streams;
    for (uint32_t seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        std::vector<uint8_t> bytes(32 * 1024);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
        streams.push_back(bytes);
    }
    streams.push_back(std::vector<uint8_t>(8 * 1024, 0x00));
    streams.push_back(std::vector<uint8_t>(8 * 1024, 0xFF));
    return streams;
}

constexpr size_t kChunkPoints = 1000;
constexpr size_t kMaxPoints = 4000;

// Decodes garbage in chunks of kChunkPoints until kMaxPoints or the bytes
// run out, each chunk starting where the last one stopped, as compressed
// points are read. Returns every item decoded.
std::vector<uint8_t> decode_garbage(ItemDecoder& decoder, ArithDecoder& arith, const Kind& kind,
                                    const std::vector<uint8_t>& garbage) {
    std::vector<uint8_t> first(kind.item_size);
    for (size_t i = 0; i < first.size(); ++i) first[i] = static_cast<uint8_t>(0x3C + 37 * i);
    std::vector<uint8_t> out;
    std::vector<uint8_t> item(kind.item_size);
    ByteStreamInMemory stream(garbage);
    try {
        while (out.size() < kMaxPoints * kind.item_size) {
            EXPECT_TRUE(decoder.init(first.data()));
            arith.start_decoding(&stream);
            for (size_t n = 0; n < kChunkPoints; ++n) {
                decoder.read(item.data());
                out.insert(out.end(), item.begin(), item.end());
            }
            arith.end_decoding();
        }
    } catch (const EndOfData&) {
        // The garbage ran out: how damaged input ends.
    }
    return out;
}

class ItemDecoderGarbageTest : public testing::TestWithParam<Kind> {};

// Nothing the bytes say may take a decoder outside its tables (the sanitizer
// build checks every access), and a chunk start must forget all earlier
// state: a decoder worn by other garbage decodes exactly what a fresh one does.
TEST_P(ItemDecoderGarbageTest, DecodesAnyBytesSafelyAndRepeatably) {
    const Kind& kind = GetParam();
    const auto streams = garbage_streams();
    ArithDecoder worn_arith;
    std::unique_ptr<ItemDecoder> worn = kind.make(worn_arith);
    size_t points = 0;
    for (size_t s = 0; s < streams.size(); ++s) {
        SCOPED_TRACE("garbage stream " + std::to_string(s));
        ArithDecoder fresh_arith;
        std::unique_ptr<ItemDecoder> fresh = kind.make(fresh_arith);
        const std::vector<uint8_t> expected = decode_garbage(*fresh, fresh_arith, kind, streams[s]);
        const std::vector<uint8_t> again = decode_garbage(*worn, worn_arith, kind, streams[s]);
        EXPECT_EQ(again, expected);
        points += expected.size() / kind.item_size;
    }
    EXPECT_GE(points, 2 * kMaxPoints);  // the garbage was really decoded
}

INSTANTIATE_TEST_SUITE_P(AllDecoders, ItemDecoderGarbageTest, testing::ValuesIn(kinds()),
                         [](const testing::TestParamInfo<Kind>& info) { return info.param.name; });

}  // namespace
}  // namespace tavrine
