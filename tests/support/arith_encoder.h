#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tests/support/encoder_bit_model.h"
#include "tests/support/encoder_symbol_model.h"

namespace tavrine {

// The mirror image of ArithDecoder: the same interval arithmetic, carries
// propagated back into the bytes already written, one byte out per 8-bit
// renormalization shift. finish_encoding() writes exactly the 4 bytes the
// decoder still has to read, so a decoder started on the output stops
// exactly at its end (the next chunk starts right there).
class ArithEncoder {
public:
    // Appends the coded bytes to `out`, which must outlive the encoding.
    void start_encoding(std::vector<uint8_t>& out);
    void finish_encoding();

    std::unique_ptr<EncoderBitModel> new_bit_model();  // already reset
    void reset_bit_model(EncoderBitModel& model) { model.reset(); }
    // Must be reset before its first use.
    std::unique_ptr<EncoderSymbolModel> new_symbol_model(uint32_t num_symbols);
    bool reset_symbol_model(EncoderSymbolModel& model) { return model.reset(); }

    void encode_bit(EncoderBitModel& model, uint32_t bit);
    void encode_symbol(EncoderSymbolModel& model, uint32_t symbol);

    void write_raw_bit(uint32_t bit);
    // `num_bits` 0 to 32; from 20 bits on, the low 16 bits go first.
    void write_raw_bits(uint32_t value, uint32_t num_bits);
    void write_raw_byte(uint32_t value);
    void write_raw_u16(uint32_t value);
    void write_raw_u32(uint32_t value);
    void write_raw_float(float value);
    void write_raw_u64(uint64_t value);
    void write_raw_double(double value);

    // Bytes appended since start_encoding.
    size_t bytes_written() const;
    // Carries that changed bytes already written, and how many of them ran
    // through 0xFF bytes: lets tests show that their data reached both.
    size_t carry_count() const { return carries; }
    size_t long_carry_count() const { return long_carries; }
    // Bits, symbols and raw pieces coded so far, across encodings: each is
    // one decoding step of the decoder, what a decoder's speed is measured in.
    size_t symbol_count() const { return symbols; }

private:
    void write_short_raw_bits(uint32_t value, uint32_t num_bits);  // 0 to 19 bits
    void add_to_base(uint32_t x);
    void propagate_carry();
    void renormalize();

    std::vector<uint8_t>* out = nullptr;  // not owned
    size_t out_start = 0;
    uint32_t base = 0;
    uint32_t length = 0xFFFFFFFF;
    size_t carries = 0;
    size_t long_carries = 0;
    size_t symbols = 0;
};

}  // namespace tavrine
