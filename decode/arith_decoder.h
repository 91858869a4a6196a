#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <span>

#include "decode/bit_model.h"
#include "decode/entropy_decoder.h"
#include "decode/symbol_model.h"
#include "las/byte_stream_in.h"

namespace tavrine {

// Multiplicative arithmetic decoder on 32-bit integers: each symbol narrows
// [0, interval_length) by its model's probability, and the interval is
// refilled a byte at a time once it falls below 2^24.
//
// Final, with the hot paths inline here, so that item decoders holding an
// ArithDecoder& call decode_symbol/decode_bit directly, not through the vtable.
// On cache lines of its own, for the reason SymbolModel gives.
class alignas(64) ArithDecoder final : public EntropyDecoder {
public:
    static constexpr uint32_t kMinLength = 0x01000000;

    ArithDecoder() = default;

    bool start_decoding(ByteStreamIn* stream) override;
    void end_decoding() override { stream = nullptr; }

    std::unique_ptr<BitModel> new_bit_model() override;
    void reset_bit_model(BitModel& model) override { model.reset(); }
    void free_bit_model(std::unique_ptr<BitModel> model) override { model.reset(); }

    std::unique_ptr<SymbolModel> new_symbol_model(uint32_t num_symbols) override;
    bool reset_symbol_model(SymbolModel& model,
                            std::span<const uint32_t> initial_counts = {}) override {
        return model.reset(initial_counts);
    }
    void free_symbol_model(std::unique_ptr<SymbolModel> model) override { model.reset(); }

    uint32_t decode_bit(BitModel& m) override {
        uint32_t code = static_cast<uint32_t>(code_value);
        uint32_t length = static_cast<uint32_t>(interval_length);
        const uint32_t x = m.zero_probability * (length >> 13);
        uint32_t bit;
        if (code < x) {
            bit = 0;
            length = x;
            ++m.zero_count;
        } else {
            bit = 1;
            code -= x;
            length -= x;
        }
        renormalize_by_bytes(code, length);
        code_value = code;
        interval_length = length;
        if (--m.countdown == 0) m.adapt();
        return bit;
    }

    // `m` must have been reset. The coder's state is kept in locals for the
    // whole symbol: the model's and the stream's stores would otherwise make
    // the compiler reload it from the object after each of them.
    uint32_t decode_symbol(SymbolModel& m) override {
        const uint32_t* cumulative = m.cumulative.data();
        uint32_t code = static_cast<uint32_t>(code_value);
        uint32_t top = static_cast<uint32_t>(interval_length);
        const uint32_t unit = top >> 15;
        uint32_t x;
        uint32_t s;
        if (m.lookup_size != 0) {
            // A code value inside the interval gives a quotient below
            // 2^15 + 2^6, damaged data up to 2^23: both past the table's
            // end. A quotient of 2^15 or above decodes as the last symbol
            // (every cumulative value is below 2^15); 2^15 - 1 decodes as
            // the last symbol too, so the clamp changes no result, it only
            // keeps the index in bounds.
            const uint32_t q = std::min(code / unit, 0x7FFFu);
            const uint32_t* lookup = m.lookup_table.data() + (q >> m.lookup_shift);
            s = lookup[0];
            uint32_t n = lookup[1] + 1;
            // Branch-free steps: which half holds the symbol is data, so a
            // branch on it would be mispredicted about half the time.
            while (n > s + 1) {
                const uint32_t k = (s + n) >> 1;
                const bool above = cumulative[k] > q;
                n = above ? k : n;
                s = above ? s : k;
            }
            x = cumulative[s] * unit;
            if (s != m.last_symbol) top = cumulative[s + 1] * unit;
        } else {
            // Bisection over the whole alphabet; a code value past the
            // interval (damaged data) ends on the last symbol.
            s = 0;
            x = 0;
            uint32_t n = m.num_symbols;
            uint32_t k = n >> 1;
            do {
                const uint32_t z = cumulative[k] * unit;
                const bool above = z > code;
                n = above ? k : n;
                top = above ? z : top;
                s = above ? s : k;
                x = above ? x : z;
                k = (s + n) >> 1;
            } while (k != s);
        }
        code -= x;
        uint32_t length = top - x;
        renormalize(code, length);
        code_value = code;
        interval_length = length;
        ++m.counts[s];
        if (--m.countdown == 0) m.adapt();
        return s;
    }

    uint32_t read_raw_bit() override { return read_short_raw_bits(1); }
    uint32_t read_raw_bits(uint32_t num_bits) override {
        if (num_bits > 19) {
            const uint32_t low = read_short_raw_bits(16);
            return (read_short_raw_bits(num_bits - 16) << 16) | low;
        }
        return read_short_raw_bits(num_bits);
    }
    uint32_t read_raw_byte() override { return read_short_raw_bits(8); }
    uint32_t read_raw_u16() override { return read_short_raw_bits(16); }
    uint32_t read_raw_u32() override {
        const uint32_t low = read_short_raw_bits(16);
        return (read_short_raw_bits(16) << 16) | low;
    }
    float read_raw_float() override;
    uint64_t read_raw_u64() override {
        const uint64_t low = read_raw_u32();
        return (static_cast<uint64_t>(read_raw_u32()) << 32) | low;
    }
    double read_raw_double() override;

    // Decoder state, for tests and diagnostics.
    uint32_t get_code_value() const { return static_cast<uint32_t>(code_value); }
    uint32_t get_interval_length() const { return static_cast<uint32_t>(interval_length); }

private:
    // 0 to 19 bits. Damaged data (code_value at or past the interval) gives
    // a wider value, up to 8 bits more. It is returned as it is: capping it
    // would leave code_value past the interval and change every later
    // symbol, while the plain quotient leaves a remainder below the new
    // interval. Its users take it in unsigned arithmetic (the wide reads OR
    // their halves, the integer decompressor ORs it under its modelled
    // bits), where the extra bits are harmless.
    uint32_t read_short_raw_bits(uint32_t num_bits) {
        uint32_t code = static_cast<uint32_t>(code_value);
        uint32_t length = static_cast<uint32_t>(interval_length) >> num_bits;
        const uint32_t v = code / length;
        code -= v * length;
        renormalize_by_bytes(code, length);
        code_value = code;
        interval_length = length;
        return v;
    }

    // Whether a symbol needs more bytes is as unpredictable as the symbol,
    // so inside the stream's window the bytes are shifted in without a
    // branch: as many as the interval's leading zero bytes (0 to 3, since
    // every decode leaves a length of at least 1).
    void renormalize(uint32_t& code, uint32_t& length) {
        if (const uint8_t* next = stream->peek(4)) [[likely]] {
            const uint32_t shift = static_cast<uint32_t>(std::countl_zero(length)) & ~7u;
            const uint64_t window = (uint64_t{code} << 32) | (uint32_t{next[0]} << 24) |
                                    (uint32_t{next[1]} << 16) | (uint32_t{next[2]} << 8) | next[3];
            code = static_cast<uint32_t>(window >> (32 - shift));
            length = static_cast<uint32_t>(uint64_t{length} << shift);
            stream->skip_peeked(shift >> 3);
            return;
        }
        renormalize_by_bytes(code, length);
    }
    // For the raw reads, which always need the same number of bytes, and
    // the bits, whose intervals shrink slowly: there the branch is the
    // cheaper way.
    void renormalize_by_bytes(uint32_t& code, uint32_t& length) {
        while (length < kMinLength) {
            code = (code << 8) | stream->read_byte();
            length <<= 8;
        }
    }

    ByteStreamIn* stream = nullptr;  // not owned; set between start and end
    // 32-bit values, kept in 64-bit words so that no store of a 32-bit or
    // 16-bit item field or model count can be one of them as far as the
    // compiler knows: between two inlined decodes it may then keep them in
    // registers instead of storing and reloading them around every store.
    uint64_t code_value = 0;         // below interval_length in a valid stream
    uint64_t interval_length = 0xFFFFFFFF;  // >= 2^24 between calls
};

}  // namespace tavrine
