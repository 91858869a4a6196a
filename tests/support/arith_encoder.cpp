/*
 * Codes bits, symbols and raw values by narrowing one interval, kept as its low end base and its
 * width length. Each step picks a part of the interval, adds that part's offset to base, and then
 * renormalizes, which moves top bytes of base to out, where a later carry may still change them.
 * start_encoding must come first, as the steps append through out, and finish_encoding last, as it
 * writes the remaining bytes and lets go of out.
 */
#include "tests/support/arith_encoder.h"

#include <bit>
#include <cassert>

namespace tavrine {

void ArithEncoder::start_encoding(std::vector<uint8_t>& new_out) {
    out = &new_out;
    out_start = new_out.size();
    base = 0;
    length = 0xFFFFFFFF;
}

void ArithEncoder::finish_encoding() {
    // Any value in [base, base + length) decodes the same symbols; the
    // middle one, written as exactly 4 bytes, is what the decoder still has
    // to read after its last renormalization.
    add_to_base(length >> 1);
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(base >> shift));
    out = nullptr;
}

std::unique_ptr<EncoderBitModel> ArithEncoder::new_bit_model() {
    return std::make_unique<EncoderBitModel>();
}

std::unique_ptr<EncoderSymbolModel> ArithEncoder::new_symbol_model(uint32_t num_symbols) {
    return std::make_unique<EncoderSymbolModel>(num_symbols);
}

void ArithEncoder::encode_bit(EncoderBitModel& model, uint32_t bit) {
    ++symbols;
    // zero_probability is in units of 1/8192 and bit 0 takes the lower part: a fresh model has
    // 4096, so x is about half of length.
    const uint32_t x = model.zero_probability * (length >> 13);
    if (bit == 0) {
        length = x;
        ++model.zero_count;
    } else {
        add_to_base(x);
        length -= x;
    }
    renormalize();
    if (--model.countdown == 0) model.adapt();
}

void ArithEncoder::encode_symbol(EncoderSymbolModel& model, uint32_t symbol) {
    assert(symbol < model.num_symbols);
    ++symbols;
    const uint32_t whole = length;
    const uint32_t unit = length >> 15;
    const uint32_t low = model.cumulative[symbol] * unit;
    // The last symbol takes the rest of the interval, rounding included.
    const uint32_t high = symbol == model.last_symbol ? whole : model.cumulative[symbol + 1] * unit;
    add_to_base(low);
    length = high - low;
    renormalize();
    // Counted only after coding, because the decoder learns the symbol by decoding it and must
    // still have used the same model.
    ++model.counts[symbol];
    if (--model.countdown == 0) model.adapt();
}

void ArithEncoder::write_raw_bit(uint32_t bit) {
    write_short_raw_bits(bit, 1);
}

void ArithEncoder::write_raw_bits(uint32_t value, uint32_t num_bits) {
    // The 20 bits 0xABCDE go out as 0xBCDE in 16 bits, then 0xA in 4; symbols grows by two.
    if (num_bits > 19) {
        write_short_raw_bits(value & 0xFFFF, 16);
        write_short_raw_bits(value >> 16, num_bits - 16);
        return;
    }
    write_short_raw_bits(value, num_bits);
}

void ArithEncoder::write_raw_byte(uint32_t value) {
    write_short_raw_bits(value, 8);
}

void ArithEncoder::write_raw_u16(uint32_t value) {
    write_short_raw_bits(value, 16);
}

void ArithEncoder::write_raw_u32(uint32_t value) {
    write_short_raw_bits(value & 0xFFFF, 16);
    write_short_raw_bits(value >> 16, 16);
}

void ArithEncoder::write_raw_float(float value) {
    write_raw_u32(std::bit_cast<uint32_t>(value));
}

void ArithEncoder::write_raw_u64(uint64_t value) {
    write_raw_u32(static_cast<uint32_t>(value));
    write_raw_u32(static_cast<uint32_t>(value >> 32));
}

void ArithEncoder::write_raw_double(double value) {
    write_raw_u64(std::bit_cast<uint64_t>(value));
}

// Gives 0 once finish_encoding has cleared out, so ask before finishing.
size_t ArithEncoder::bytes_written() const {
    return out == nullptr ? 0 : out->size() - out_start;
}

void ArithEncoder::write_short_raw_bits(uint32_t value, uint32_t num_bits) {
    assert(num_bits <= 19);
    assert(num_bits == 0 ? value == 0 : value < (1u << num_bits));
    ++symbols;
    // Between steps length is at least 2^24, so 19 bits still leave a width of 32 or more, and
    // value * length cannot overflow.
    length >>= num_bits;
    add_to_base(value * length);
    renormalize();
}

void ArithEncoder::add_to_base(uint32_t x) {
    const uint32_t old_base = base;
    base += x;
    // The sum wraps at 2^32, so a result below old_base means a carry.
    if (base < old_base) propagate_carry();
}

void ArithEncoder::propagate_carry() {
    // The interval never reaches past 2^32 of the whole code, so the carry
    // stops inside this encoding's bytes.
    size_t i = out->size();
    ++carries;
    if (i > out_start && (*out)[i - 1] == 0xFF) ++long_carries;
    // A carry into the bytes 12 FF FF makes them 13 00 00.
    while (i > out_start && (*out)[i - 1] == 0xFF) {
        (*out)[i - 1] = 0;
        --i;
    }
    assert(i > out_start);
    ++(*out)[i - 1];
}

void ArithEncoder::renormalize() {
    // A length of 0 would never leave this loop, so every step must keep some width.
    while (length < 0x01000000) {
        out->push_back(static_cast<uint8_t>(base >> 24));
        base <<= 8;
        length <<= 8;
    }
}

}  // namespace tavrine
