#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "las/byte_stream_in.h"

namespace tavrine {

class BitModel;
class SymbolModel;

// Decodes symbols, bits and raw values from one coded byte stream. Models are
// made, reset and released through the decoder; their owners hold them.
// Every coded byte comes from ByteStreamIn::read_byte, so a short stream
// surfaces as EndOfData from whichever call needed the byte.
class EntropyDecoder {
public:
    virtual ~EntropyDecoder() = default;

    // Binds `stream` (not owned) and reads the first 4 coded bytes.
    // False, with nothing read, when `stream` is null.
    virtual bool start_decoding(ByteStreamIn* stream) = 0;
    // Forgets the stream; reads and skips nothing, so the stream position is
    // the end of the coded data consumed so far.
    virtual void end_decoding() = 0;

    // A new bit model, already reset.
    virtual std::unique_ptr<BitModel> new_bit_model() = 0;
    virtual void reset_bit_model(BitModel& model) = 0;
    virtual void free_bit_model(std::unique_ptr<BitModel> model) = 0;

    // A new symbol model without tables: it must be reset before its first
    // decode.
    virtual std::unique_ptr<SymbolModel> new_symbol_model(uint32_t num_symbols) = 0;
    // True on success. The first reset fails for fewer than 2 or more than
    // 2048 symbols (the model stays unusable), and for initial counts that
    // are not one count >= 1 per symbol with a total of at most 32768.
    // An empty `initial_counts` means a count of 1 for every symbol.
    virtual bool reset_symbol_model(SymbolModel& model,
                                    std::span<const uint32_t> initial_counts = {}) = 0;
    virtual void free_symbol_model(std::unique_ptr<SymbolModel> model) = 0;

    virtual uint32_t decode_bit(BitModel& model) = 0;        // 0 or 1
    virtual uint32_t decode_symbol(SymbolModel& model) = 0;  // 0 .. num_symbols - 1

    // Equiprobable raw values; no model, no adaptation. Damaged data can give
    // a value wider than asked (the plain quotient, never capped).
    virtual uint32_t read_raw_bit() = 0;
    // `num_bits` 0 to 32; from 20 bits on, the low 16 bits come first.
    virtual uint32_t read_raw_bits(uint32_t num_bits) = 0;
    virtual uint32_t read_raw_byte() = 0;
    virtual uint32_t read_raw_u16() = 0;
    virtual uint32_t read_raw_u32() = 0;  // low 16 bits first
    virtual float read_raw_float() = 0;   // the bits of read_raw_u32
    virtual uint64_t read_raw_u64() = 0;  // low 32 bits first
    virtual double read_raw_double() = 0; // the bits of read_raw_u64
};

}  // namespace tavrine
