/*
 * Turns lists of random coding operations into one arithmetic-coded buffer, chunk by chunk, then
 * decodes the buffer with the same lists and compares the values and the stream position at each
 * chunk's end. The lists are what both sides share: the decoder takes the kind of the next read
 * from them, not from the coded bytes. Models live across chunks on both sides but are reset
 * before each one, so that their adaptation stays in step. Three generators supply the lists, for
 * mixed, extreme and shifting statistics.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <random>
#include <string_view>
#include <vector>

#include "decode/arith_decoder.h"
#include "las/byte_stream_in_memory.h"
#include "tests/support/arith_encoder.h"

namespace tavrine {
namespace {

// Alphabets on both search paths and at every lookup size boundary.
constexpr uint32_t kSizes[] = {2, 3, 5, 16, 17, 32, 33, 64, 65, 128, 129, 256, 257, 512, 513, 1024, 1025, 2048};
// At least 3, because skewed() picks its bit models with i % 3.
constexpr size_t kBitModels = 3;

enum class Kind { kBit, kSymbol, kRawBits, kRawU32, kRawU64, kFloat, kDouble };

// One coding step, replayed by both sides. Encoding takes value from here and decoding compares
// its result with it, so floats and doubles are kept as bit patterns: the comparison is then on
// exact bits, not on floating-point equality.
struct Op {
    Kind kind;
    uint32_t model;  // bit model or index into kSizes
    uint64_t value;
    uint32_t bits;   // for kRawBits
};

using Script = std::vector<std::vector<Op>>;  // one op list per chunk

// The name serves twice: as the suffix of the generated test and as the key that switches on the
// extra count checks for the skewed script.
struct Scenario {
    const char* name;
    Script (*make)(std::mt19937&);
};

// A draw of 6 lands in the default case. The value is drawn to fit its operation, since the round
// trip expects it back unchanged.
Op random_op(std::mt19937& rng) {
    switch (rng() % 7) {
        case 0: return {Kind::kBit, static_cast<uint32_t>(rng() % kBitModels), rng() % 2, 0};
        case 1: {
            const uint32_t bits = rng() % 33;
            // A 32-bit value must not be shifted by 32, so zero bits are handled apart. Otherwise
            // the top bits of the draw are kept: 5 bits shift by 27 and give 0 to 31.
            return {Kind::kRawBits, 0, bits == 0 ? 0 : rng() >> (32 - bits), bits};
        }
        case 2: return {Kind::kRawU32, 0, rng(), 0};
        case 3: return {Kind::kRawU64, 0, (uint64_t{rng()} << 32) | rng(), 0};
        // The quotient is finite and not NaN, so comparing bit patterns after the trip is well
        // defined.
        case 4: return {Kind::kFloat, 0, std::bit_cast<uint32_t>(static_cast<float>(rng()) / 7.0f), 0};
        case 5: return {Kind::kDouble, 0, std::bit_cast<uint64_t>(static_cast<double>(rng()) / 3.0), 0};
        default: {
            const uint32_t model = rng() % std::size(kSizes);
            return {Kind::kSymbol, model, rng() % kSizes[model], 0};
        }
    }
}

Script uniform(std::mt19937& rng) {
    Script script(4);
    for (auto& chunk : script) {
        for (int i = 0; i < 5000; ++i) chunk.push_back(random_op(rng));
    }
    script[1].clear();  // an empty chunk still codes its 4 closing bytes
    return script;
}

// Long runs of one symbol drive the probabilities to their extremes and the
// counts past their limits; rare surprises then take the narrowest intervals
// (and produce long carries).
Script skewed(std::mt19937& rng) {
    Script script(2);
    for (auto& chunk : script) {
        // Even steps are symbols, split evenly between the smallest and the largest alphabet:
        // 40000 each per chunk, enough to pass the 32768 checked later. Odd steps are bits, spread
        // over the three bit models.
        for (int i = 0; i < 160000; ++i) {
            const bool surprise = rng() % 500 == 0;
            if (i % 2 == 0) {
                const uint32_t model = i % 4 == 0 ? 0 : std::size(kSizes) - 1;
                // The usual symbol is the last of its alphabet, 1 of 2 or 2047 of 2048, so these
                // numbers depend on both ends of kSizes.
                const uint32_t usual = model == 0 ? 1 : 2047;
                chunk.push_back({Kind::kSymbol, model, surprise ? rng() % kSizes[model] : usual, 0});
            } else {
                chunk.push_back({Kind::kBit, static_cast<uint32_t>(i % 3), surprise ? 1u : 0u, 0});
            }
        }
    }
    return script;
}

// Symbols drawn from a small moving window of the alphabet: counts shift
// between regions and the lookup ranges change at every adaptation.
Script drifting(std::mt19937& rng) {
    Script script(3);
    for (auto& chunk : script) {
        for (int i = 0; i < 30000; ++i) {
            // Indices 6 to 17, which are the alphabets of 33 to 2048 symbols.
            const uint32_t model = 6 + rng() % (std::size(kSizes) - 6);
            const uint32_t n = kSizes[model];
            // The window moves on by one symbol every 97 steps and wraps at the alphabet's end. At
            // step 9700 it starts at 100 % 33 = 1 for 33 symbols, but at 100 for 1024.
            const uint32_t centre = (static_cast<uint32_t>(i) / 97) % n;
            chunk.push_back({Kind::kSymbol, model, (centre + rng() % 3) % n, 0});
        }
    }
    return script;
}

class ArithRoundTripTest : public testing::TestWithParam<Scenario> {};

TEST_P(ArithRoundTripTest, DecodesWhatWasEncodedAndStopsAtEachChunkEnd) {
    std::mt19937 rng(1234);
    const Script script = GetParam().make(rng);

    std::vector<uint8_t> bytes;
    // Offsets into the whole buffer, since all chunks go into the same vector.
    std::vector<size_t> chunk_ends;
    ArithEncoder encoder;
    std::vector<std::unique_ptr<EncoderBitModel>> encoder_bits;
    std::vector<std::unique_ptr<EncoderSymbolModel>> encoder_symbols;
    for (size_t i = 0; i < kBitModels; ++i) encoder_bits.push_back(encoder.new_bit_model());
    for (const uint32_t n : kSizes) encoder_symbols.push_back(encoder.new_symbol_model(n));
    size_t carries = 0;
    size_t long_carries = 0;
    for (const auto& chunk : script) {
        // The decoding loop resets its models at the same point. A model reset on one side only
        // would split the interval differently, and later values could come out wrong.
        for (auto& m : encoder_bits) encoder.reset_bit_model(*m);
        for (auto& m : encoder_symbols) ASSERT_TRUE(encoder.reset_symbol_model(*m));
        encoder.start_encoding(bytes);
        for (const Op& op : chunk) {
            switch (op.kind) {
                case Kind::kBit: encoder.encode_bit(*encoder_bits[op.model], static_cast<uint32_t>(op.value)); break;
                case Kind::kSymbol: encoder.encode_symbol(*encoder_symbols[op.model], static_cast<uint32_t>(op.value)); break;
                case Kind::kRawBits: encoder.write_raw_bits(static_cast<uint32_t>(op.value), op.bits); break;
                case Kind::kRawU32: encoder.write_raw_u32(static_cast<uint32_t>(op.value)); break;
                case Kind::kRawU64: encoder.write_raw_u64(op.value); break;
                case Kind::kFloat: encoder.write_raw_float(std::bit_cast<float>(static_cast<uint32_t>(op.value))); break;
                case Kind::kDouble: encoder.write_raw_double(std::bit_cast<double>(op.value)); break;
            }
        }
        encoder.finish_encoding();
        carries += encoder.carry_count();
        long_carries += encoder.long_carry_count();
        chunk_ends.push_back(bytes.size());
    }

    ByteStreamInMemory stream(bytes);
    ArithDecoder decoder;
    std::vector<std::unique_ptr<BitModel>> bit_models;
    std::vector<std::unique_ptr<SymbolModel>> symbol_models;
    for (size_t i = 0; i < kBitModels; ++i) bit_models.push_back(decoder.new_bit_model());
    for (const uint32_t n : kSizes) symbol_models.push_back(decoder.new_symbol_model(n));
    for (size_t c = 0; c < script.size(); ++c) {
        for (auto& m : bit_models) decoder.reset_bit_model(*m);
        for (auto& m : symbol_models) ASSERT_TRUE(decoder.reset_symbol_model(*m));
        std::vector<uint64_t> decodes(std::size(kSizes), 0);
        ASSERT_TRUE(decoder.start_decoding(&stream));
        for (size_t i = 0; i < script[c].size(); ++i) {
            const Op& op = script[c][i];
            uint64_t got = 0;
            // Has to mirror the encoding switch: the same kind, model and bit count at the same
            // step.
            switch (op.kind) {
                case Kind::kBit: got = decoder.decode_bit(*bit_models[op.model]); break;
                case Kind::kSymbol:
                    got = decoder.decode_symbol(*symbol_models[op.model]);
                    ++decodes[op.model];
                    break;
                case Kind::kRawBits: got = decoder.read_raw_bits(op.bits); break;
                case Kind::kRawU32: got = decoder.read_raw_u32(); break;
                case Kind::kRawU64: got = decoder.read_raw_u64(); break;
                case Kind::kFloat: got = std::bit_cast<uint32_t>(decoder.read_raw_float()); break;
                case Kind::kDouble: got = std::bit_cast<uint64_t>(decoder.read_raw_double()); break;
            }
            // Stops at the first mismatch, because later values would come from a state that is
            // already out of step.
            ASSERT_EQ(got, op.value) << GetParam().name << ": chunk " << c << ", op " << i;
        }
        decoder.end_decoding();
        // The next start_decoding() reads on from here, so a chunk that took a byte too many or
        // too few would spoil its successor.
        ASSERT_EQ(stream.position(), static_cast<int64_t>(chunk_ends[c])) << "chunk " << c;
        // Compares the text; == on two plain char pointers would compare addresses.
        if (std::string_view(GetParam().name) == "skewed") {
            // More decodes than the count limit: the counts must have halved.
            EXPECT_GT(decodes[0], 32768u);
            EXPECT_LE(symbol_models[0]->total_count, 32768u);
            // About 26700 bits reach this model in each chunk, far more than 8192. The margin of
            // 64 is the longest update period.
            EXPECT_LT(bit_models[0]->total_count, 8192u + 64);
        }
    }
    // Checks the test data itself: a script that caused no carries would leave that part of the
    // encoder and decoder pairing untried.
    EXPECT_GT(carries, 0u);
    EXPECT_GT(long_carries, 0u);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ArithRoundTripTest,
                         testing::Values(Scenario{"uniform", uniform}, Scenario{"skewed", skewed},
                                         Scenario{"drifting", drifting}),
                         [](const testing::TestParamInfo<Scenario>& info) { return info.param.name; });

}  // namespace
}  // namespace tavrine
