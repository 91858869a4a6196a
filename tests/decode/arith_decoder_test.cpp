#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "decode/arith_decoder.h"
#include "decode/bit_model.h"
#include "las/byte_stream_in_memory.h"
#include "tests/support/arith_encoder.h"

namespace tavrine {
namespace {

TEST(ArithDecoderTest, StartReadsFourBytesMostSignificantFirst) {
    const std::vector<uint8_t> bytes = {0x12, 0x34, 0x56, 0x78, 0x9A};
    ByteStreamInMemory stream(bytes);
    ArithDecoder decoder;
    ASSERT_TRUE(decoder.start_decoding(&stream));
    EXPECT_EQ(decoder.get_code_value(), 0x12345678u);
    EXPECT_EQ(decoder.get_interval_length(), 0xFFFFFFFFu);
    EXPECT_EQ(stream.position(), 4);
    decoder.end_decoding();
    EXPECT_EQ(stream.position(), 4);  // ending skips nothing
}

TEST(ArithDecoderTest, StartWithoutStreamFails) {
    ArithDecoder decoder;
    EXPECT_FALSE(decoder.start_decoding(nullptr));
}

// A fresh bit model splits the full interval at 4096 * (0xFFFFFFFF >> 13).
TEST(ArithDecoderTest, FirstBitFromAllZeroAndAllOneStarts) {
    struct Case {
        uint8_t fill;
        uint32_t bit;
        uint32_t code_value;
        uint32_t interval_length;
    };
    const Case cases[] = {
        {0x00, 0, 0, 0x80000000u - 0x1000u},
        {0xFF, 1, 0x80000000u + 0x1000u - 1, 0x80000000u + 0x1000u - 1},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes(4, c.fill);
        ByteStreamInMemory stream(bytes);
        ArithDecoder decoder;
        BitModel model;
        ASSERT_TRUE(decoder.start_decoding(&stream));
        EXPECT_EQ(decoder.decode_bit(model), c.bit);
        EXPECT_EQ(decoder.get_code_value(), c.code_value);
        EXPECT_EQ(decoder.get_interval_length(), c.interval_length);
        EXPECT_EQ(stream.position(), 4);  // no renormalization
    }
}

TEST(ArithDecoderTest, RawReadsPutTheLowHalfFirst) {
    std::vector<uint8_t> bytes;
    ArithEncoder encoder;
    encoder.start_encoding(bytes);
    // Written as halves in stream order, so the order is pinned by the
    // decoder alone.
    encoder.write_raw_u16(0x5678);  // read_raw_bits(32): low half
    encoder.write_raw_u16(0x1234);
    encoder.write_raw_u16(0x0001);  // read_raw_bits(20): low 16 bits, then 4
    encoder.write_raw_bits(0xA, 4);
    const uint64_t d = std::bit_cast<uint64_t>(-2.5);
    for (int shift = 0; shift < 64; shift += 16) encoder.write_raw_u16((d >> shift) & 0xFFFF);
    const uint32_t f = std::bit_cast<uint32_t>(1.5f);
    encoder.write_raw_u16(f & 0xFFFF);
    encoder.write_raw_u16(f >> 16);
    encoder.write_raw_u16(0xCDEF);  // read_raw_u64
    encoder.write_raw_u16(0x89AB);
    encoder.write_raw_u16(0x4567);
    encoder.write_raw_u16(0x0123);
    encoder.write_raw_bit(1);
    encoder.write_raw_byte(0xC3);
    encoder.write_raw_bits(0x7FFFF, 19);
    encoder.finish_encoding();

    ByteStreamInMemory stream(bytes);
    ArithDecoder decoder;
    ASSERT_TRUE(decoder.start_decoding(&stream));
    EXPECT_EQ(decoder.read_raw_bits(32), 0x12345678u);
    EXPECT_EQ(decoder.read_raw_bits(20), 0xA0001u);
    EXPECT_EQ(decoder.read_raw_double(), -2.5);
    EXPECT_EQ(decoder.read_raw_float(), 1.5f);
    EXPECT_EQ(decoder.read_raw_u64(), 0x0123456789ABCDEFull);
    EXPECT_EQ(decoder.read_raw_bit(), 1u);
    EXPECT_EQ(decoder.read_raw_byte(), 0xC3u);
    EXPECT_EQ(decoder.read_raw_bits(19), 0x7FFFFu);
    EXPECT_EQ(stream.position(), static_cast<int64_t>(bytes.size()));
}

TEST(ArithDecoderTest, ZeroRawBitsConsumeNothing) {
    const std::vector<uint8_t> bytes = {0x00, 0x00, 0x12, 0x34};
    ByteStreamInMemory stream(bytes);
    ArithDecoder decoder;
    ASSERT_TRUE(decoder.start_decoding(&stream));
    EXPECT_EQ(decoder.read_raw_bits(0), 0u);
    EXPECT_EQ(decoder.get_code_value(), 0x1234u);
    EXPECT_EQ(decoder.get_interval_length(), 0xFFFFFFFFu);
    EXPECT_EQ(stream.position(), 4);
}

TEST(ArithDecoderTest, ShortStreamThrowsEndOfDataToTheCaller) {
    const std::vector<uint8_t> three = {1, 2, 3};
    ByteStreamInMemory short_start(three);
    ArithDecoder decoder;
    EXPECT_THROW(decoder.start_decoding(&short_start), EndOfData);

    // Four bytes start the decoder; the first renormalization needs a fifth.
    const std::vector<uint8_t> four = {0, 0, 0, 0};
    ByteStreamInMemory stream(four);
    ASSERT_TRUE(decoder.start_decoding(&stream));
    EXPECT_THROW(decoder.read_raw_bits(16), EndOfData);
}

// Damaged data leaves code_value at or above interval_length; a start on
// FF FF FF FF (code_value = interval_length = 0xFFFFFFFF) gets there, and
// decodes of the last symbol then multiply the excess. The symbol search
// clamps such values to the last symbol; the quotients met here lie far past
// what a lookup table covers (ASan reports any read outside it), and the
// bisection path without a table answers the same.
TEST(ArithDecoderTest, CodeValuePastTheIntervalClampsToTheLastSymbol) {
    std::mt19937 rng(3);
    for (const uint32_t num_symbols : {2u, 5u, 16u, 17u, 100u, 256u, 2048u}) {
        uint32_t largest_quotient = 0;
        for (int round = 0; round < 50; ++round) {
            std::vector<uint8_t> bytes(1024);
            for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
            std::fill(bytes.begin(), bytes.begin() + 4, 0xFF);
            ByteStreamInMemory stream(bytes);
            ArithDecoder decoder;
            SymbolModel model(num_symbols);
            ASSERT_TRUE(decoder.reset_symbol_model(model));
            ASSERT_TRUE(decoder.start_decoding(&stream));
            for (int i = 0; i < 100; ++i) {
                const uint32_t code = decoder.get_code_value();
                const uint32_t length = decoder.get_interval_length();
                const uint32_t s = decoder.decode_symbol(model);
                ASSERT_LT(s, num_symbols);
                if (code >= length) {
                    largest_quotient = std::max(largest_quotient, code / (length >> 15));
                    ASSERT_EQ(s, num_symbols - 1) << num_symbols << " symbols, decode " << i;
                }
            }
        }
        // Table entries cover quotients below (lookup_size + 2) << lookup_shift,
        // at most 2^15 + 2^12. With 2 symbols the excess grows too slowly and
        // with 2048 it wraps too soon to get that far.
        if (num_symbols != 2 && num_symbols != 2048) {
            EXPECT_GT(largest_quotient, 0x9000u) << num_symbols << " symbols";
        }
    }
}

// A raw read is the plain quotient code_value / (interval_length >> n), even
// where that is 2^n, one bit wider than asked: the coder never writes such a
// value, damaged data can. The remainder is below the new interval, so the
// decoder stays in step with the format; a value capped at 2^n - 1 would
// leave code_value a whole interval too high.
TEST(ArithDecoderTest, RawReadOneBitWiderKeepsTheRemainder) {
    struct Case {
        std::vector<uint8_t> bytes;
        uint32_t bits;
        uint32_t value;
        uint32_t code_value;
        uint32_t interval_length;
        int64_t position;
    };
    const Case cases[] = {
        // 0xFFFFFFFE = 2 * 0x7FFFFFFF: no remainder, no refill.
        {{0xFF, 0xFF, 0xFF, 0xFE}, 1, 2, 0, 0x7FFFFFFF, 4},
        // 0xFFFFFFFF = 2^8 * 0xFFFFFF + 0xFF; the interval takes one byte.
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x5A}, 8, 1u << 8, 0xFF5A, 0xFFFFFF00, 5},
        // 0xFFFF0000 = 2^16 * 0xFFFF; two bytes refill the interval.
        {{0xFF, 0xFF, 0x00, 0x00, 0x12, 0x34}, 16, 1u << 16, 0x1234, 0xFFFF0000, 6},
        // 0xFFF80000 = 2^19 * 0x1FFF.
        {{0xFF, 0xF8, 0x00, 0x00, 0xAB, 0xCD}, 19, 1u << 19, 0xABCD, 0x1FFF0000, 6},
    };
    for (const Case& c : cases) {
        ByteStreamInMemory stream(c.bytes);
        ArithDecoder decoder;
        ASSERT_TRUE(decoder.start_decoding(&stream));
        EXPECT_EQ(decoder.read_raw_bits(c.bits), c.value) << c.bits << " bits";
        EXPECT_EQ(decoder.get_code_value(), c.code_value) << c.bits << " bits";
        EXPECT_EQ(decoder.get_interval_length(), c.interval_length) << c.bits << " bits";
        EXPECT_EQ(stream.position(), c.position) << c.bits << " bits";
    }
}

// The halves of a wide read are combined with OR: a low half of 2^16 sets the
// lowest bit of the high half.
TEST(ArithDecoderTest, WideRawReadOrsAWiderLowHalfIntoTheHighHalf) {
    // Low half 2^16 as above, leaving code_value 0x0001 in 0xFFFF0000; the
    // high half is then 0x0001 / 0xFFFF = 0.
    const std::vector<uint8_t> bytes = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};
    for (const uint32_t bits : {32u, 20u}) {
        ByteStreamInMemory stream(bytes);
        ArithDecoder decoder;
        ASSERT_TRUE(decoder.start_decoding(&stream));
        EXPECT_EQ(decoder.read_raw_bits(bits), 0x00010000u) << bits << " bits";
    }
    ByteStreamInMemory stream(bytes);
    ArithDecoder decoder;
    ASSERT_TRUE(decoder.start_decoding(&stream));
    EXPECT_EQ(decoder.read_raw_u32(), 0x00010000u);
    // The high half's interval 0xFFFF took the last two bytes.
    EXPECT_EQ(decoder.get_code_value(), 0x00010000u);
    EXPECT_EQ(decoder.get_interval_length(), 0xFFFF0000u);
    EXPECT_EQ(stream.position(), 8);
}

// The lookup search and the bisection over the whole alphabet must pick the
// same symbol for every code value, damaged ones included: the same bytes
// decoded through a model with and without a lookup table give the same
// symbols.
TEST(ArithDecoderTest, LookupAndBisectionAgreeOnAnyBytes) {
    std::mt19937 rng(11);
    for (const uint32_t num_symbols : {5u, 8u, 16u, 17u, 40u, 256u, 1500u}) {
        for (int round = 0; round < 8; ++round) {
            std::vector<uint8_t> bytes(1 << 13);
            for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng() >> (round % 2 ? 0 : 24));
            ByteStreamInMemory stream_a(bytes);
            ByteStreamInMemory stream_b(bytes);
            ArithDecoder a;
            ArithDecoder b;
            SymbolModel with_table(num_symbols);
            SymbolModel without_table(num_symbols, /*for_encoding=*/true);
            ASSERT_TRUE(with_table.reset());
            ASSERT_TRUE(without_table.reset());
            ASSERT_NE(with_table.lookup_size, 0u);
            ASSERT_EQ(without_table.lookup_size, 0u);
            ASSERT_TRUE(a.start_decoding(&stream_a));
            ASSERT_TRUE(b.start_decoding(&stream_b));
            try {
                for (int i = 0; i < 5000; ++i) {
                    ASSERT_EQ(a.decode_symbol(with_table), b.decode_symbol(without_table))
                        << num_symbols << " symbols, round " << round << ", decode " << i;
                }
            } catch (const EndOfData&) {
            }
            EXPECT_EQ(stream_a.position(), stream_b.position());
        }
    }
}

// Every symbol and bit decoded from any bytes against the definition, taken
// from the decoder's state just before: the symbol is the last one whose
// range starts at or below the code value (the last symbol for a code value
// past the interval), the bit is 1 when the code value reaches the zero
// bit's share. Models of 2 to 4 symbols have no table and are searched in a
// fixed number of steps; 5 and 9 symbols without a table take the search's
// longer path.
TEST(ArithDecoderTest, SymbolsAndBitsFollowTheirDefinitionOnAnyBytes) {
    std::mt19937 rng(13);
    for (const uint32_t num_symbols : {2u, 3u, 4u, 5u, 9u}) {
        for (int round = 0; round < 6; ++round) {
            std::vector<uint8_t> bytes(1 << 13);
            for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng() >> (round % 2 ? 0 : 26));
            // A start at the top of the interval reaches code values past it.
            if (round == 5) std::fill(bytes.begin(), bytes.begin() + 4, 0xFF);
            ByteStreamInMemory stream(bytes);
            ArithDecoder decoder;
            SymbolModel model(num_symbols, /*for_encoding=*/num_symbols > 4);
            BitModel bit_model;
            ASSERT_TRUE(decoder.reset_symbol_model(model));
            ASSERT_EQ(model.lookup_size, 0u);
            ASSERT_TRUE(decoder.start_decoding(&stream));
            try {
                for (int i = 0; i < 4000; ++i) {
                    const uint32_t code = decoder.get_code_value();
                    const uint32_t length = decoder.get_interval_length();
                    if (i % 3 == 2) {
                        const uint32_t zeros = bit_model.zero_count;
                        const uint32_t expected = code >= bit_model.zero_probability * (length >> 13) ? 1 : 0;
                        const uint32_t bit = decoder.decode_bit(bit_model);
                        ASSERT_EQ(bit, expected) << "decode " << i;
                        // The count as it was, plus one for a zero, unless an
                        // adaptation just halved it.
                        if (bit_model.countdown != bit_model.update_period) {
                            ASSERT_EQ(bit_model.zero_count, zeros + 1 - bit) << "decode " << i;
                        }
                        continue;
                    }
                    uint32_t expected = 0;
                    while (expected < model.last_symbol && model.cumulative[expected + 1] * (length >> 15) <= code) {
                        ++expected;
                    }
                    ASSERT_EQ(decoder.decode_symbol(model), expected)
                        << num_symbols << " symbols, round " << round << ", decode " << i;
                }
            } catch (const EndOfData&) {
            }
        }
    }
}

// Random garbage through every kind of read: symbols stay within their
// alphabet, and nothing reads outside a table (sanitizer build).
TEST(ArithDecoderTest, GarbageBytesDecodeWithinBounds) {
    std::mt19937 rng(7);
    const uint32_t sizes[] = {2, 3, 16, 17, 31, 33, 64, 255, 256, 257, 1000, 2048};
    for (int round = 0; round < 20; ++round) {
        std::vector<uint8_t> bytes(1 << 14);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
        if (round % 4 == 1) std::fill(bytes.begin() + 4, bytes.end(), 0xFF);
        if (round % 4 == 2) std::fill(bytes.begin() + 4, bytes.end(), 0x00);
        ByteStreamInMemory stream(bytes);
        ArithDecoder decoder;
        std::vector<SymbolModel> models;
        for (const uint32_t n : sizes) {
            models.emplace_back(n);
            ASSERT_TRUE(decoder.reset_symbol_model(models.back()));
        }
        BitModel bit_model;
        ASSERT_TRUE(decoder.start_decoding(&stream));
        try {
            for (int i = 0; i < 20000; ++i) {
                const uint32_t op = rng() % 4;
                if (op == 0) {
                    ASSERT_LE(decoder.decode_bit(bit_model), 1u);
                } else if (op == 1) {
                    // Up to 19 bits, a read is at most 8 bits wider than
                    // asked (code_value < 2^32, interval >= 2^24), and it
                    // always leaves code_value inside the interval.
                    const uint32_t bits = rng() % 33;
                    const uint64_t v = decoder.read_raw_bits(bits);
                    if (bits <= 19) {
                        ASSERT_LT(v, uint64_t{1} << (bits + 8));
                    }
                    ASSERT_LT(decoder.get_code_value(), decoder.get_interval_length());
                } else {
                    SymbolModel& m = models[rng() % models.size()];
                    ASSERT_LT(decoder.decode_symbol(m), m.num_symbols);
                }
                ASSERT_GE(decoder.get_interval_length(), ArithDecoder::kMinLength);
            }
        } catch (const EndOfData&) {
            // Running out of garbage is a clean end as well.
        }
    }
}

}  // namespace
}  // namespace tavrine
