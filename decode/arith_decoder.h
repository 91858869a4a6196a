#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "decode/arith_cursor.h"
#include "decode/bit_model.h"
#include "decode/entropy_decoder.h"
#include "decode/symbol_model.h"
#include "las/byte_stream_in.h"

namespace tavrine {

// The arithmetic decoder (the decoding itself is ArithCursor's): each call
// below takes the working state as a cursor and gives it back. Item decoders
// on a hot path take the cursor themselves for a whole item instead.
//
// Final, with the hot paths inline here, so that item decoders holding an
// ArithDecoder& call decode_symbol/decode_bit directly, not through the vtable.
// On cache lines of its own, for the reason SymbolModel gives.
class alignas(64) ArithDecoder final : public EntropyDecoder {
public:
    static constexpr uint32_t kMinLength = ArithCursor::kMinLength;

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
        ArithCursor c = cursor();
        const uint32_t bit = c.decode_bit(m);
        commit(c);
        return bit;
    }
    // `m` must have been reset.
    uint32_t decode_symbol(SymbolModel& m) override {
        ArithCursor c = cursor();
        const uint32_t s = c.decode_symbol(m);
        commit(c);
        return s;
    }

    uint32_t read_raw_bit() override { return read_raw_bits(1); }
    uint32_t read_raw_bits(uint32_t num_bits) override {
        ArithCursor c = cursor();
        const uint32_t v = c.read_raw_bits(num_bits);
        commit(c);
        return v;
    }
    uint32_t read_raw_byte() override { return read_raw_bits(8); }
    uint32_t read_raw_u16() override { return read_raw_bits(16); }
    uint32_t read_raw_u32() override {
        ArithCursor c = cursor();
        const uint32_t v = c.read_raw_u32();
        commit(c);
        return v;
    }
    float read_raw_float() override;
    uint64_t read_raw_u64() override {
        ArithCursor c = cursor();
        const uint64_t v = c.read_raw_u64();
        commit(c);
        return v;
    }
    double read_raw_double() override;

    // The working state for a run of decodes (a whole item), in place of
    // the calls above; the decoder is not used otherwise until commit()
    // takes the state back. Decoding must have started.
    ArithCursor cursor() const {
        return ArithCursor(*stream, static_cast<uint32_t>(code_value), static_cast<uint32_t>(interval_length));
    }
    void commit(const ArithCursor& c) {
        code_value = c.code();
        interval_length = c.length();
        stream->move_in_window(c.stream_next());
    }

    // Decoder state, for tests and diagnostics.
    uint32_t get_code_value() const { return static_cast<uint32_t>(code_value); }
    uint32_t get_interval_length() const { return static_cast<uint32_t>(interval_length); }

private:
    ByteStreamIn* stream = nullptr;  // not owned; set between start and end
    // 32-bit values, kept in 64-bit words so that no store of a 32-bit or
    // 16-bit item field or model count can be one of them as far as the
    // compiler knows: between two inlined decodes it may then keep them in
    // registers instead of storing and reloading them around every store.
    uint64_t code_value = 0;         // below interval_length in a valid stream
    uint64_t interval_length = 0xFFFFFFFF;  // >= 2^24 between calls
};

}  // namespace tavrine
