/*
 * Encodes long runs of GPS times with the test encoders and checks that the decoders give the same
 * times back. One template takes every sequence through every chunk size, and its encoder's
 * counters then show that each kind of symbol was really written, since a round trip proves
 * nothing about a symbol that never occurred. A separate test steers the version 2 encoder through
 * the switches among its four sequences.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "decode/arith_decoder.h"
#include "decode/items/gps_time11_decoder_v1.h"
#include "decode/items/gps_time11_decoder_v2.h"
#include "decode/items/gps_time11_shared.h"
#include "las/byte_stream_in_memory.h"
#include "tests/support/arith_encoder.h"
#include "tests/support/gps_time11_encoder_shared.h"
#include "tests/support/gps_time11_encoder_v1.h"
#include "tests/support/gps_time11_encoder_v2.h"
#include "tests/support/item_round_trip.h"

namespace tavrine {
namespace {

using Times = std::vector<uint64_t>;

// Times that stress every case: repeats, arbitrary 64-bit patterns, exact
// positive and negative multiples of a step, steps that change size, jumps
// just past the 32-bit difference range, the 64-bit wrap, lower-half flips
// under an equal upper half, and returns to earlier stretches of time.
Times adversarial_times(size_t count, uint32_t seed) {
    std::mt19937_64 rng(seed);
    auto below = [&rng](uint64_t n) { return static_cast<int64_t>(rng() % n); };
    auto any_length = [&] {
        // The length in bits is drawn first, so short and long differences are equally frequent.
        // With bits = 3 the top bit is forced and the magnitude is 4 to 7. Zero is handled apart
        // because a shift by 64 is undefined.
        const int bits = static_cast<int>(below(32));
        const int64_t magnitude = bits == 0 ? 0 : static_cast<int64_t>((rng() >> (64 - bits)) | (1ull << (bits - 1)));
        return below(2) ? magnitude : -magnitude;
    };
    Times times;
    std::vector<uint64_t> anchors = {0x41B2'0000'0000'0000ull};
    uint64_t t = anchors[0];
    int64_t step = 1000;
    while (times.size() < count) {
        switch (below(14)) {
            case 0: break;  // the same time again
            case 1: t = rng(); anchors.push_back(t); break;
            case 2: t += static_cast<uint64_t>(step * -(1 + below(12))); break;
            // Multiples run from 2 to 601, past the largest ones that have a symbol: 509 in
            // version 1 and 500 in version 2.
            case 3: t += static_cast<uint64_t>(step * (2 + below(600))); break;
            case 4: t += static_cast<uint64_t>(any_length()); break;
            case 5: t += below(2) ? (1ull << 31) : static_cast<uint64_t>(-(1ll << 31) - 1); break;
            case 6: t = ~0ull - static_cast<uint64_t>(below(3 * step)); break;  // the next steps wrap
            // A step of zero would turn the multiples above into repeats and make case 6 take a
            // remainder by zero, hence the redraw.
            case 7: do { step = any_length(); } while (step == 0); t += static_cast<uint64_t>(step); break;
            case 8: t ^= 0x8000'0000ull; break;
            case 9: t = anchors[static_cast<size_t>(below(static_cast<int64_t>(anchors.size())))] + static_cast<uint64_t>(step); break;
            // Draws 10 to 13 land here, so the plain step, varied by -3 to 3, comes up four times
            // as often as each other case.
            default: t += static_cast<uint64_t>(step + below(7) - 3); break;
        }
        // At most eight anchors are kept, the oldest going first. That is more than version 2's
        // four sequences, so case 9 can return to a stretch whose sequence has been overwritten.
        if (anchors.size() > 8) anchors.erase(anchors.begin());
        times.push_back(t);
    }
    return times;
}

struct Sequence {
    const char* name;
    Times times;
};

const std::vector<Sequence>& sequences() {
    static const std::vector<Sequence> all = {
        {"walk", gps_time11_random_walk(4000, 3, 1)},
        {"four_streams", gps_time11_random_walk(4000, 5, 4)},
        {"six_streams", gps_time11_random_walk(4000, 9, 6)},
        {"adversarial", adversarial_times(6000, 13)},
        {"constant", Times(300, 0x4000'0000'0000'0000ull)},
    };
    return all;
}

std::vector<uint8_t> to_items(const Times& times) {
    std::vector<uint8_t> items(times.size() * GpsTime11Item::kSize);
    for (size_t i = 0; i < times.size(); ++i) GpsTime11Item::store(items.data() + i * GpsTime11Item::kSize, times[i]);
    return items;
}

// The first size exceeds the length of every sequence and gives a single chunk; the small ones
// make the coding start afresh again and again.
const size_t kChunkSizes[] = {1'000'000, 1, 2, 7, 500};

// Round-trips every sequence in every chunk layout through one encoder, so
// that its coverage adds up over all of them.
template <typename Encoder, typename Decoder>
auto round_trip_all() {
    ArithEncoder arith_encoder;
    Encoder encoder(arith_encoder);
    for (const Sequence& sequence : sequences()) {
        for (size_t chunk_size : kChunkSizes) {
            SCOPED_TRACE(std::string(sequence.name) + ", chunks of " + std::to_string(chunk_size));
            Times times = sequence.times;
            times.resize(items_for_chunk_size(times.size(), chunk_size));
            const std::vector<uint8_t> items = to_items(times);
            const CodedChunks coded = encode_item_chunks(items, GpsTime11Item::kSize, chunk_size, encoder, arith_encoder);
            ArithDecoder arith_decoder;
            Decoder decoder(arith_decoder);
            const DecodedChunks decoded =
                decode_item_chunks(items, GpsTime11Item::kSize, chunk_size, coded, decoder, arith_decoder);
            EXPECT_TRUE(decoded.inits_ok);
            EXPECT_TRUE(decoded.ends_match);
            const size_t bad = first_differing_item(items, decoded.items, GpsTime11Item::kSize);
            // A result equal to the number of items means that no item differs.
            EXPECT_EQ(bad, times.size()) << "first wrong time at item " << bad;
        }
    }
    // The auto return type drops any reference, so the caller gets a copy that outlives the
    // encoder.
    return encoder.coverage();
}

template <size_t N>
uint64_t total(const std::array<uint64_t, N>& counts, size_t from, size_t to) {
    // Both ends are included, so {509, 509} counts one symbol, and to must stay below N.
    uint64_t sum = 0;
    for (size_t s = from; s <= to; ++s) sum += counts[s];
    return sum;
}

TEST(GpsTime11RoundTrip, V1DecodesEverySequenceAndReachesEveryCase) {
    const GpsTime11CoverageV1 c = round_trip_all<GpsTime11EncoderV1, GpsTime11DecoderV1>();
    for (size_t s = 0; s < 3; ++s) EXPECT_GT(c.zero_delta_symbols[s], 0u) << "zero-delta symbol " << s;
    // A range passes if any one of its symbols was coded. Symbols with a meaning of their own
    // therefore stand alone, such as 509, the largest multiple, 510, a raw time, and 511, a
    // repeated time.
    const struct {
        size_t from, to;
    } ranges[] = {{0, 0}, {1, 1}, {2, 9}, {10, 49}, {50, 508}, {509, 509}, {510, 510}, {511, 511}};
    for (const auto& r : ranges) {
        EXPECT_GT(total(c.delta_symbols, r.from, r.to), 0u) << "delta symbols " << r.from << ".." << r.to;
    }
    EXPECT_GT(c.reference_replaced, 0u);
}

TEST(GpsTime11RoundTrip, V2DecodesEverySequenceAndReachesEveryCase) {
    const GpsTime11CoverageV2 c = round_trip_all<GpsTime11EncoderV2, GpsTime11DecoderV2>();
    // The switch symbols 3 to 5 are left to V2SwitchesAmongAllFourSequences, which also checks
    // 513, 514 and 515 one by one; here those three pass as a group.
    for (size_t s = 0; s < 3; ++s) EXPECT_GT(c.zero_delta_symbols[s], 0u) << "zero-delta symbol " << s;
    const struct {
        size_t from, to;
    } ranges[] = {{0, 0},     {1, 1},     {2, 9},     {10, 499},  {500, 500},
                  {501, 509}, {510, 510}, {511, 511}, {512, 512}, {513, 515}};
    for (const auto& r : ranges) {
        EXPECT_GT(total(c.delta_symbols, r.from, r.to), 0u) << "delta symbols " << r.from << ".." << r.to;
    }
    EXPECT_GT(c.reference_replaced, 0u);
    EXPECT_GT(c.sequences_overwritten, 0u);
}

// Switches from every sequence to every other, first while no sequence has
// a reference difference (switches through the zero-delta model), then with
// one everywhere (through the delta model), and runs of four switches that
// go round the ring.
TEST(GpsTime11RoundTrip, V2SwitchesAmongAllFourSequences) {
    ArithEncoder arith_encoder;
    GpsTime11EncoderV2 encoder(arith_encoder);
    // The bases lie 2^40 apart, beyond any 32-bit difference, so each of the three writes that
    // follow opens a new sequence.
    const uint64_t bases[4] = {0x4100'0000'0000'0000ull, 0x4100'0100'0000'0000ull,
                               0x4100'0200'0000'0000ull, 0x4100'0300'0000'0000ull};
    uint8_t raw[8];
    GpsTime11Item::store(raw, bases[0]);
    std::vector<uint8_t> coded;
    Times times;
    ASSERT_TRUE(encoder.init(raw));
    arith_encoder.start_encoding(coded);
    auto write = [&](uint64_t t) {
        GpsTime11Item::store(raw, t);
        encoder.write(raw);
        times.push_back(t);
    };
    auto write_to = [&](uint64_t t, uint32_t target, bool detour) {
        encoder.write_to(t, target, detour);
        times.push_back(t);
    };
    for (int k = 1; k < 4; ++k) write(bases[k]);  // sequences 1, 2, 3
    uint64_t last[4] = {bases[0], bases[1], bases[2], bases[3]};
    for (int phase = 0; phase < 2; ++phase) {
        for (uint32_t from = 0; from < 4; ++from) {
            for (uint32_t to = 0; to < 4; ++to) {
                // Repeats the last time of from, so that the next write starts in that sequence
                // wherever the previous pair ended.
                write_to(last[from], from, false);
                // Phase 0 repeats the times, so no sequence gets a reference
                // difference; phase 1 moves every sequence on.
                if (phase == 1) last[to] += 100 + to;
                // Staying in place takes the detour, four switches that end where they began,
                // which is the longest run checked below. In phase 1 each sequence advances by its
                // own amount, 100 to 103, so a decoder in the wrong sequence gives a wrong time.
                // After the row from = 0 of that phase every sequence has a reference difference.
                write_to(last[to], to, from == to);
            }
        }
    }
    arith_encoder.finish_encoding();

    const GpsTime11CoverageV2& c = encoder.coverage();
    for (size_t s = 3; s < 6; ++s) EXPECT_GT(c.zero_delta_symbols[s], 0u) << "zero-delta switch " << s;
    for (size_t s = 513; s < 516; ++s) EXPECT_GT(c.delta_symbols[s], 0u) << "delta switch " << s;
    EXPECT_EQ(c.longest_switch_run, 4u);

    ArithDecoder arith_decoder;
    GpsTime11DecoderV2 decoder(arith_decoder);
    ByteStreamInMemory stream(coded);
    // The writes above reused raw, so the first time must be put back before init.
    GpsTime11Item::store(raw, bases[0]);
    ASSERT_TRUE(decoder.init(raw));
    ASSERT_TRUE(arith_decoder.start_decoding(&stream));
    for (size_t i = 0; i < times.size(); ++i) {
        decoder.read(raw);
        ASSERT_EQ(GpsTime11Item::load(raw), times[i]) << "time " << i;
    }
    arith_decoder.end_decoding();
    EXPECT_EQ(static_cast<size_t>(stream.position()), coded.size());
}

}  // namespace
}  // namespace tavrine
