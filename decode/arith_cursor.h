#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

#include "decode/bit_model.h"
#include "decode/symbol_model.h"
#include "las/byte_stream_in.h"

namespace tavrine {

// The arithmetic decoder's working state as a value: the code value, the
// interval's length and the place in the stream's window. An item decoder
// takes one from its ArithDecoder for a whole item (ArithDecoder::cursor)
// and gives it back at the end (ArithDecoder::commit). Held in a local whose
// address never escapes, all of it stays in registers from one symbol to the
// next; kept in the decoder object, it was stored and loaded again around
// every symbol, and that round trip lay on the chain that each symbol's
// division waits for.
//
// Multiplicative decoding on 32-bit integers: each symbol narrows
// [0, length) by its model's probability, and the interval is refilled a
// byte at a time once it falls below 2^24.
class ArithCursor {
public:
    static constexpr uint32_t kMinLength = 0x01000000;

    ArithCursor(ByteStreamIn& stream, uint32_t code, uint32_t length)
        : stream_(&stream), next_(stream.window_next()), end_(stream.window_end()), code_(code), length_(length) {}

    [[gnu::always_inline]] uint32_t decode_bit(BitModel& m) {
        uint32_t code = code_;
        uint32_t length = length_;
        const uint32_t x = m.zero_probability * (length >> 13);
        // Masks, not a branch: a bit worth modelling is one the predictor
        // cannot guess (the corrections' class 0, 0 or 1, is a coin toss).
        const uint32_t bit = code >= x ? 1u : 0u;
        const uint32_t one = 0u - bit;
        code -= x & one;
        length = (x & ~one) | ((length - x) & one);
        m.zero_count += bit ^ 1u;
        renormalize_by_bytes(code, length);
        code_ = code;
        length_ = length;
        if (--m.countdown == 0) m.adapt();
        return bit;
    }

    // `m` must have been reset.
    [[gnu::always_inline]] uint32_t decode_symbol(SymbolModel& m) {
        const uint16_t* cumulative = m.cumulative.data();
        uint32_t code = code_;
        uint32_t top = length_;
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
            // A branch, not a select: it is taken only in the top sliver of
            // an interval (under 2^-9 of it) and on damaged data, so it is
            // predicted and costs the chain to the table nothing.
            uint32_t q = code / unit;
            if (q > 0x7FFFu) [[unlikely]] {
                q = 0x7FFFu;
                // Keeps the compiler from making a select of it again.
                asm("" : "+r"(q));
            }
            const uint16_t* lookup = m.lookup_table.data() + (q >> m.lookup_shift);
            s = lookup[0];
            uint32_t n = uint32_t{lookup[1]} + 1;
            // Branch-free steps: which half holds the symbol is data, so a
            // branch on it would be mispredicted about half the time.
            // (Masks, since the compiler turned the selects into branches.)
            while (n > s + 1) {
                const uint32_t k = (s + n) >> 1;
                const uint32_t above = 0u - static_cast<uint32_t>(cumulative[k] > q);
                n = (k & above) | (n & ~above);
                s = (s & above) | (k & ~above);
            }
            x = cumulative[s] * unit;
            if (s != m.last_symbol) top = cumulative[s + 1] * unit;
        } else {
            // Bisection over the whole alphabet; a code value past the
            // interval (damaged data) ends on the last symbol. Models
            // without a table have 2 to 4 symbols (encoders' models aside),
            // which two steps always settle: a step whose middle is the
            // lower end changes nothing. Taken as two steps of masks with no
            // test between them, since the compiler made branches of the
            // selects, and which half holds the symbol is the data itself.
            s = 0;
            x = 0;
            uint32_t n = m.num_symbols;
            for (int step = 0; step < 2; ++step) {
                const uint32_t k = (s + n) >> 1;
                const uint32_t z = cumulative[k] * unit;
                const uint32_t above = 0u - static_cast<uint32_t>(z > code);
                n = (k & above) | (n & ~above);
                top = (z & above) | (top & ~above);
                s = (s & above) | (k & ~above);
                x = (x & above) | (z & ~above);
            }
            for (uint32_t k = (s + n) >> 1; k != s; k = (s + n) >> 1) {
                const uint32_t z = cumulative[k] * unit;
                const bool above = z > code;
                n = above ? k : n;
                top = above ? z : top;
                s = above ? s : k;
                x = above ? x : z;
            }
        }
        code -= x;
        uint32_t length = top - x;
        renormalize(code, length);
        code_ = code;
        length_ = length;
        ++m.counts[s];
        if (--m.countdown == 0) m.adapt();
        return s;
    }

    [[gnu::always_inline]] uint32_t read_raw_bits(uint32_t num_bits) {
        if (num_bits > 19) {
            const uint32_t low = read_short_raw_bits(16);
            return (read_short_raw_bits(num_bits - 16) << 16) | low;
        }
        return read_short_raw_bits(num_bits);
    }
    [[gnu::always_inline]] uint32_t read_raw_u32() {
        const uint32_t low = read_short_raw_bits(16);
        return (read_short_raw_bits(16) << 16) | low;
    }
    [[gnu::always_inline]] uint64_t read_raw_u64() {
        const uint64_t low = read_raw_u32();
        return (static_cast<uint64_t>(read_raw_u32()) << 32) | low;
    }

    // 0 to 19 bits. Damaged data (code value at or past the interval) gives
    // a wider value, up to 8 bits more. It is returned as it is: capping it
    // would leave the code value past the interval and change every later
    // symbol, while the plain quotient leaves a remainder below the new
    // interval. Its users take it in unsigned arithmetic (the wide reads OR
    // their halves, the integer decompressor ORs it under its modelled
    // bits), where the extra bits are harmless.
    [[gnu::always_inline]] uint32_t read_short_raw_bits(uint32_t num_bits) {
        uint32_t code = code_;
        uint32_t length = length_ >> num_bits;
        const uint32_t v = code / length;
        code -= v * length;
        renormalize_by_bytes(code, length);
        code_ = code;
        length_ = length;
        return v;
    }

    uint32_t code() const { return code_; }
    uint32_t length() const { return length_; }
    // Where the decoder got to in the stream's window; everything before it
    // has been read.
    const uint8_t* stream_next() const { return next_; }

private:
    // Whether a symbol needs more bytes is as unpredictable as the symbol,
    // so inside the stream's window the bytes are shifted in without a
    // branch: as many as the interval's leading zero bytes (0 to 3, since
    // every decode leaves a length of at least 1).
    [[gnu::always_inline]] void renormalize(uint32_t& code, uint32_t& length) {
        if (end_ - next_ >= 4) [[likely]] {
            const uint32_t shift = static_cast<uint32_t>(std::countl_zero(length)) & ~7u;
            const uint64_t window = (uint64_t{code} << 32) | (uint32_t{next_[0]} << 24) |
                                    (uint32_t{next_[1]} << 16) | (uint32_t{next_[2]} << 8) | next_[3];
            code = static_cast<uint32_t>(window >> (32 - shift));
            length = static_cast<uint32_t>(uint64_t{length} << shift);
            next_ += shift >> 3;
            return;
        }
        renormalize_by_bytes(code, length);
    }
    // For the raw reads, which always need the same number of bytes, and
    // the bits, whose intervals shrink slowly: there the branch is the
    // cheaper way.
    [[gnu::always_inline]] void renormalize_by_bytes(uint32_t& code, uint32_t& length) {
        while (length < kMinLength) {
            code = (code << 8) | next_byte();
            length <<= 8;
        }
    }
    [[gnu::always_inline]] uint32_t next_byte() {
        if (next_ == end_) [[unlikely]] {
            const Refill refill = refill_window(*stream_, next_);
            next_ = refill.next;
            end_ = refill.end;
            return refill.byte;
        }
        return *next_++;
    }

    struct Refill {
        uint32_t byte;
        const uint8_t* next;
        const uint8_t* end;
    };
    // Out of line, and apart from the cursor so that its address never
    // escapes (a cursor in memory would lose the point of it): the stream
    // takes back the place in its window, reads the byte through its refill
    // (or throws EndOfData) and hands over its new window.
    [[gnu::noinline]] static Refill refill_window(ByteStreamIn& stream, const uint8_t* next) {
        stream.move_in_window(next);
        const uint32_t byte = stream.read_byte();
        return {byte, stream.window_next(), stream.window_end()};
    }

    ByteStreamIn* stream_;
    const uint8_t* next_;
    const uint8_t* end_;
    uint32_t code_;
    uint32_t length_;
};

}  // namespace tavrine
