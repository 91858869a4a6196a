#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "decode/arith_decoder.h"
#include "decode/items/point10_decoder_v1.h"
#include "decode/items/point10_decoder_v2.h"
#include "decode/items/point10_shared.h"
#include "las/byte_stream_in_memory.h"
#include "tests/support/arith_encoder.h"
#include "tests/support/point10_encoder_shared.h"
#include "tests/support/point10_encoder_v1.h"
#include "tests/support/point10_encoder_v2.h"

namespace tavrine {
namespace {

using Items = std::vector<Point10Item>;

// Every field jumps: corrections of every bit length and both signs, full
// 32-bit jumps that wrap, every flags byte (return number above number of
// returns, 0 of 0, ...), the extreme scan angles, and long runs without
// change so that empty masks and long model periods appear too.
Items adversarial_items(size_t count, uint32_t seed) {
    std::mt19937 rng(seed);
    auto below = [&rng](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
    // A difference of random bit length (0..32) and sign, so that every
    // correction class appears.
    auto any_length = [&](void) {
        const uint32_t bits = below(33);
        const uint32_t magnitude = bits == 0 ? 0 : (rng() >> (32 - bits)) | (1u << (bits - 1));
        return static_cast<int32_t>(below(2) ? magnitude : 0u - magnitude);
    };
    const uint8_t angles[] = {0xFF, 0x80, 0x7F, 0x00, 0x01};  // -1, -128, 127, 0, 1

    Items items;
    Point10Item p;
    p.flags = 0x09;
    for (size_t i = 0; i < count; ++i) {
        if (below(8) == 0) {
            // A quiet stretch: the same point again.
            items.push_back(p);
            continue;
        }
        switch (below(4)) {
            case 0: p.x = wrapping_add(p.x, any_length()); break;
            case 1: p.x = below(2) ? INT32_MIN : INT32_MAX; break;
            default: p.x = wrapping_add(p.x, static_cast<int32_t>(below(64)) - 32); break;
        }
        p.y = wrapping_add(p.y, below(3) == 0 ? any_length() : static_cast<int32_t>(below(16)) - 8);
        p.z = below(3) == 0 ? static_cast<int32_t>(rng()) : wrapping_add(p.z, any_length() >> below(31));
        if (below(2)) p.intensity = below(3) == 0 ? static_cast<uint16_t>(below(2) * 65535) : static_cast<uint16_t>(rng());
        if (below(3) == 0) p.flags = static_cast<uint8_t>(rng());
        if (below(3) == 0) p.classification = static_cast<uint8_t>(rng());
        if (below(3) == 0) p.scan_angle_rank = below(2) ? angles[below(5)] : static_cast<uint8_t>(rng());
        if (below(4) == 0) p.user_data = static_cast<uint8_t>(rng());
        if (below(4) == 0) p.point_source_ID = below(2) ? static_cast<uint16_t>(below(2) * 65535) : static_cast<uint16_t>(rng());
        items.push_back(p);
    }
    return items;
}

// Every flags byte in turn against coordinates that swing between the two
// ends of the 32-bit range.
Items extreme_items() {
    Items items;
    for (int i = 0; i < 512; ++i) {
        Point10Item p;
        // x: steps of exactly 2^31 (the one correction of class 32) and of 1
        // across the wrap; y: the two ends in turn.
        const int32_t xs[] = {0, INT32_MIN, 0, INT32_MAX, INT32_MIN, INT32_MAX};
        p.x = xs[i % 6];
        p.y = (i / 3) % 2 == 0 ? INT32_MIN : INT32_MAX;
        p.z = i % 2 ? INT32_MIN : 0;
        p.flags = static_cast<uint8_t>(i);
        p.classification = static_cast<uint8_t>(255 - i);
        p.scan_angle_rank = (i % 4 < 2) ? 0xFF : 0x80;
        p.intensity = i % 2 ? 65535 : 0;
        p.point_source_ID = i % 3 ? 65535 : 0;
        p.user_data = static_cast<uint8_t>(i * 7);
        items.push_back(p);
    }
    return items;
}

Items constant_items() {
    Point10Item p;
    p.x = -5;
    p.y = 77;
    p.z = 123456;
    p.intensity = 4321;
    p.flags = 0x12;
    p.classification = 2;
    p.scan_angle_rank = 0xF6;
    p.user_data = 9;
    p.point_source_ID = 3;
    return Items(300, p);
}

struct Sequence {
    const char* name;
    Items items;
};

const std::vector<Sequence>& sequences() {
    static const std::vector<Sequence> all = {
        {"walk", point10_random_walk(3000, 7)},
        {"adversarial", adversarial_items(3000, 11)},
        {"extremes", extreme_items()},
        {"constant", constant_items()},
    };
    return all;
}

struct Coded {
    std::vector<uint8_t> bytes;
    std::vector<size_t> chunk_ends;  // end offset of each chunk's coded bytes
};

// Codes the items in chunks of `chunk_size`: the first item of each chunk
// stays raw (the caller keeps it), the rest go to the arithmetic coder.
template <typename Encoder>
Coded encode_chunks(const Items& items, size_t chunk_size, Encoder& encoder, ArithEncoder& arith) {
    Coded coded;
    uint8_t raw[Point10Item::kSize];
    for (size_t first = 0; first < items.size(); first += chunk_size) {
        const size_t end = std::min(items.size(), first + chunk_size);
        items[first].store(raw);
        EXPECT_TRUE(encoder.init(raw));
        if (end - first > 1) {
            arith.start_encoding(coded.bytes);
            for (size_t i = first + 1; i < end; ++i) {
                items[i].store(raw);
                encoder.write(raw);
            }
            arith.finish_encoding();
        }
        coded.chunk_ends.push_back(coded.bytes.size());
    }
    return coded;
}

// Decodes and compares item by item; also checks that the decoder stops
// exactly at the end of each chunk's bytes, where the next chunk starts.
void decode_and_compare(const Items& items, size_t chunk_size, const Coded& coded,
                        ItemDecoder& decoder, ArithDecoder& arith) {
    ByteStreamInMemory stream(coded.bytes);
    uint8_t raw[Point10Item::kSize];
    uint8_t out[Point10Item::kSize];
    size_t chunk = 0;
    for (size_t first = 0; first < items.size(); first += chunk_size, ++chunk) {
        const size_t end = std::min(items.size(), first + chunk_size);
        items[first].store(raw);
        ASSERT_TRUE(decoder.init(raw));
        if (end - first == 1) continue;
        ASSERT_TRUE(arith.start_decoding(&stream));
        for (size_t i = first + 1; i < end; ++i) {
            decoder.read(out);
            const Point10Item got = Point10Item::load(out);
            ASSERT_EQ(got, items[i]) << "item " << i << " (chunk " << chunk << ")"
                                     << " x " << got.x << "/" << items[i].x
                                     << " y " << got.y << "/" << items[i].y
                                     << " z " << got.z << "/" << items[i].z
                                     << " intensity " << got.intensity << "/" << items[i].intensity
                                     << " flags " << int{got.flags} << "/" << int{items[i].flags};
        }
        arith.end_decoding();
        ASSERT_EQ(static_cast<size_t>(stream.position()), coded.chunk_ends[chunk]);
    }
}

template <typename Encoder, typename Decoder>
auto round_trip(const Items& items, size_t chunk_size) {
    ArithEncoder arith_encoder;
    Encoder encoder(arith_encoder);
    const Coded coded = encode_chunks(items, chunk_size, encoder, arith_encoder);
    ArithDecoder arith_decoder;
    Decoder decoder(arith_decoder);
    decode_and_compare(items, chunk_size, coded, decoder, arith_decoder);
    return encoder.coverage();
}

constexpr size_t kWholeSequence = 1'000'000;

// Tiny chunks only over the first items: every chunk start resets every
// model made so far (hundreds of them in the adversarial sequence), and a
// few dozen starts show all there is to show.
struct ChunkLayout {
    size_t chunk_size;
    size_t item_limit;
};
const ChunkLayout kChunkLayouts[] = {
    {kWholeSequence, kWholeSequence}, {1, 30}, {2, 61}, {7, 400}, {500, kWholeSequence}};

struct RoundTripCase {
    int version;
    size_t sequence;
    ChunkLayout layout;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << "v" << c.version << " " << sequences()[c.sequence].name << " chunks of "
        << c.layout.chunk_size << " over " << c.layout.item_limit << " items";
}

class Point10RoundTripTest : public testing::TestWithParam<RoundTripCase> {};

TEST_P(Point10RoundTripTest, DecodesEveryItemExactly) {
    const auto& [version, sequence, layout] = GetParam();
    const Items& all = sequences()[sequence].items;
    const Items items(all.begin(), all.begin() + std::min(all.size(), layout.item_limit));
    const size_t chunk_size = layout.chunk_size;
    if (version == 1) {
        round_trip<Point10EncoderV1, Point10DecoderV1>(items, chunk_size);
    } else {
        round_trip<Point10EncoderV2, Point10DecoderV2>(items, chunk_size);
    }
}

std::vector<RoundTripCase> all_cases() {
    std::vector<RoundTripCase> cases;
    for (int version : {1, 2}) {
        for (size_t s = 0; s < sequences().size(); ++s) {
            for (const ChunkLayout& layout : kChunkLayouts) cases.push_back({version, s, layout});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(
    All, Point10RoundTripTest, testing::ValuesIn(all_cases()),
    [](const testing::TestParamInfo<RoundTripCase>& info) {
        const RoundTripCase& c = info.param;
        // Built by appending: g++ 12 warns falsely (-Wrestrict) on "literal" + std::string.
        std::string name = "v";
        name += std::to_string(c.version);
        name += '_';
        name += sequences()[c.sequence].name;
        if (c.layout.chunk_size == kWholeSequence) {
            name += "_one_chunk";
        } else {
            name += "_chunks_of_";
            name += std::to_string(c.layout.chunk_size);
        }
        return name;
    });

template <size_t N>
void expect_all_reached(const std::array<uint64_t, N>& counts, const char* what) {
    for (size_t i = 0; i < N; ++i) EXPECT_GT(counts[i], 0u) << what << " " << i << " never reached";
}

// The decoder has to take the encoder's decision at every step to give the
// items back, so an exact round trip over these counts shows every path of
// the decoder ran: each mask bit and the empty mask, every context of every
// decompressor and model, and on-demand models both made and reused in a
// later chunk.
TEST(Point10CoverageTest, VersionOneReachesEveryPath) {
    Point10CoverageV1 total;
    for (const auto& seq : sequences()) {
        const Point10CoverageV1 c = round_trip<Point10EncoderV1, Point10DecoderV1>(seq.items, 500);
        for (size_t i = 0; i < 6; ++i) total.mask_bits[i] += c.mask_bits[i];
        total.mask_zero += c.mask_zero;
        for (size_t i = 0; i < 20; ++i) total.dy_contexts[i] += c.dy_contexts[i];
        for (size_t i = 0; i < 20; ++i) total.z_contexts[i] += c.z_contexts[i];
        for (size_t i = 0; i < 2; ++i) total.scan_angle_contexts[i] += c.scan_angle_contexts[i];
        for (size_t i = 0; i < 33; ++i) total.dx_classes[i] += c.dx_classes[i];
        for (size_t i = 0; i < 3; ++i) total.byte_models_made[i] += c.byte_models_made[i];
        for (size_t i = 0; i < 3; ++i) total.byte_models_reused[i] += c.byte_models_reused[i];
    }
    expect_all_reached(total.mask_bits, "mask bit");
    EXPECT_GT(total.mask_zero, 0u);
    expect_all_reached(total.dy_contexts, "y context");
    expect_all_reached(total.z_contexts, "z context");
    expect_all_reached(total.scan_angle_contexts, "scan angle context");
    expect_all_reached(total.dx_classes, "x correction class");
    expect_all_reached(total.byte_models_made, "byte models made");
    expect_all_reached(total.byte_models_reused, "byte models reused");
}

TEST(Point10CoverageTest, VersionTwoReachesEveryPath) {
    Point10CoverageV2 total;
    for (const auto& seq : sequences()) {
        const Point10CoverageV2 c = round_trip<Point10EncoderV2, Point10DecoderV2>(seq.items, 500);
        for (size_t i = 0; i < 6; ++i) total.mask_bits[i] += c.mask_bits[i];
        total.mask_zero += c.mask_zero;
        total.intensity_from_class += c.intensity_from_class;
        for (size_t i = 0; i < 16; ++i) total.return_classes[i] += c.return_classes[i];
        for (size_t i = 0; i < 8; ++i) total.return_gaps[i] += c.return_gaps[i];
        for (size_t i = 0; i < 4; ++i) total.intensity_contexts[i] += c.intensity_contexts[i];
        for (size_t i = 0; i < 2; ++i) total.dx_contexts[i] += c.dx_contexts[i];
        for (size_t i = 0; i < 22; ++i) total.dy_contexts[i] += c.dy_contexts[i];
        for (size_t i = 0; i < 20; ++i) total.z_contexts[i] += c.z_contexts[i];
        for (size_t i = 0; i < 2; ++i) total.scan_angle_models[i] += c.scan_angle_models[i];
        for (size_t i = 0; i < 33; ++i) total.dx_classes[i] += c.dx_classes[i];
        for (size_t i = 0; i < 3; ++i) total.byte_models_made[i] += c.byte_models_made[i];
        for (size_t i = 0; i < 3; ++i) total.byte_models_reused[i] += c.byte_models_reused[i];
    }
    expect_all_reached(total.mask_bits, "mask bit");
    EXPECT_GT(total.mask_zero, 0u);
    EXPECT_GT(total.intensity_from_class, 0u);
    expect_all_reached(total.return_classes, "return class");
    expect_all_reached(total.return_gaps, "return gap");
    expect_all_reached(total.intensity_contexts, "intensity context");
    expect_all_reached(total.dx_contexts, "x context");
    expect_all_reached(total.dy_contexts, "y context");
    expect_all_reached(total.z_contexts, "z context");
    expect_all_reached(total.scan_angle_models, "scan angle model");
    expect_all_reached(total.dx_classes, "x correction class");
    expect_all_reached(total.byte_models_made, "byte models made");
    expect_all_reached(total.byte_models_reused, "byte models reused");
}

}  // namespace
}  // namespace tavrine
