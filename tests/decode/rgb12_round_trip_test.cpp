/*
 * Colour sequences are encoded in chunks by the test encoders, decoded again by the version 1 and
 * version 2 decoders, and compared byte for byte. round_trip_all does this for each sequence and
 * chunk size with one encoder, whose counters therefore add up over the whole run. The tests read
 * those counters afterwards to prove that the data reached the masks and clamps they claim to
 * cover.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "decode/arith_decoder.h"
#include "decode/items/rgb12_decoder_v1.h"
#include "decode/items/rgb12_decoder_v2.h"
#include "decode/items/rgb12_shared.h"
#include "tests/support/arith_encoder.h"
#include "tests/support/item_round_trip.h"
#include "tests/support/rgb12_encoder_shared.h"
#include "tests/support/rgb12_encoder_v1.h"
#include "tests/support/rgb12_encoder_v2.h"

namespace tavrine {
namespace {

using Colours = std::vector<Rgb12Item::Bytes>;

// Every byte on its own: kept, pinned at 0 or 255, or anything; grey and
// colour in turn, so that predictions run past both ends of the byte range.
Colours adversarial_colours(size_t count, uint32_t seed) {
    // A fixed seed gives the same sequence on every run, which the coverage checks rely on.
    std::mt19937 rng(seed);
    Colours colours;
    Rgb12Item::Bytes c = {};
    bool grey = false;
    while (colours.size() < count) {
        // The mode flips on about one colour in four, so grey and coloured runs are both long
        // enough to follow themselves and each other.
        if (rng() % 4 == 0) grey = !grey;
        for (uint8_t& b : c) {
            switch (rng() % 6) {
                // Out of six draws, two keep the byte, one gives 0, one gives 255 and two give a
                // random value.
                case 0: case 1: break;
                case 2: b = 0; break;
                case 3: b = 255; break;
                default: b = static_cast<uint8_t>(rng()); break;
            }
        }
        if (grey) {
            // Green and blue take over red's low and high byte. The copy stays in c, so the next
            // coloured entry starts from a grey one.
            c[2] = c[4] = c[0];
            c[3] = c[5] = c[1];
        }
        colours.push_back(c);
    }
    return colours;
}

struct Sequence {
    const char* name;
    Colours colours;
};

const std::vector<Sequence>& sequences() {
    static const std::vector<Sequence> all = {
        {"walk", rgb12_random_walk(4000, 21)},
        {"adversarial", adversarial_colours(4000, 23)},
        {"constant", Colours(200, Rgb12Item::Bytes{1, 2, 3, 4, 5, 6})},
    };
    return all;
}

// The first size exceeds the longest sequence and gives a single chunk; 1 restarts the coder at
// each colour, and 7 does not divide 4000.
const size_t kChunkSizes[] = {1'000'000, 1, 2, 7, 500};

template <typename Encoder, typename Decoder>
void round_trip_all(Encoder& encoder, ArithEncoder& arith_encoder) {
    for (const Sequence& sequence : sequences()) {
        for (size_t chunk_size : kChunkSizes) {
            SCOPED_TRACE(std::string(sequence.name) + ", chunks of " + std::to_string(chunk_size));
            // The count must not exceed the sequence length, since the loop below indexes the
            // colours with it.
            const size_t count = items_for_chunk_size(sequence.colours.size(), chunk_size);
            std::vector<uint8_t> items;
            for (size_t i = 0; i < count; ++i) items.insert(items.end(), sequence.colours[i].begin(), sequence.colours[i].end());
            const CodedChunks coded = encode_item_chunks(items, Rgb12Item::kSize, chunk_size, encoder, arith_encoder);
            // A new decoder for each layout keeps state from an earlier run from hiding an error.
            ArithDecoder arith_decoder;
            Decoder decoder(arith_decoder);
            const DecodedChunks decoded =
                decode_item_chunks(items, Rgb12Item::kSize, chunk_size, coded, decoder, arith_decoder);
            EXPECT_TRUE(decoded.inits_ok);
            EXPECT_TRUE(decoded.ends_match);
            const size_t bad = first_differing_item(items, decoded.items, Rgb12Item::kSize);
            // The helper's result equals count when no item differs.
            EXPECT_EQ(bad, count) << "first wrong colour at item " << bad;
        }
    }
}

TEST(Rgb12RoundTrip, V1DecodesEverySequenceWithEveryMask) {
    ArithEncoder arith_encoder;
    Rgb12EncoderV1 encoder(arith_encoder);
    round_trip_all<Rgb12EncoderV1, Rgb12DecoderV1>(encoder, arith_encoder);
    // Version 1 has one mask bit for each of the six bytes, hence 64 masks.
    for (uint32_t mask = 0; mask < 64; ++mask) EXPECT_GT(encoder.mask_counts()[mask], 0u) << "mask " << mask;
}

TEST(Rgb12RoundTrip, V2DecodesEverySequenceWithEveryMaskAndClamp) {
    ArithEncoder arith_encoder;
    Rgb12EncoderV2 encoder(arith_encoder);
    round_trip_all<Rgb12EncoderV2, Rgb12DecoderV2>(encoder, arith_encoder);
    const Rgb12CoverageV2& c = encoder.coverage();
    // Greyscale masks (bit 6 clear) only ever carry the red bits.
    for (uint32_t mask = 0; mask < 4; ++mask) EXPECT_GT(c.masks[mask], 0u) << "mask " << mask;
    for (uint32_t mask = 64; mask < 128; ++mask) EXPECT_GT(c.masks[mask], 0u) << "mask " << mask;
    // The clamped predictions are the low and high bytes of green and blue; red is coded against
    // its previous value.
    for (int i = 0; i < 4; ++i) {
        EXPECT_GT(c.clamped_low[i], 0u) << "prediction " << i << " held at 0";
        EXPECT_GT(c.clamped_high[i], 0u) << "prediction " << i << " held at 255";
    }
}

}  // namespace
}  // namespace tavrine
