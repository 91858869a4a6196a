#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "decode/items/point10_shared.h"

#include "tests/support/arith_encoder.h"
#include "tests/support/encoder_symbol_model.h"

namespace tavrine {

// The encoder's twin of the on-demand byte models: one 256-symbol model per
// previous byte value, made on first use, kept and reset across chunks. It
// counts how models were met so that tests can show both cases happened.
class Point10EncoderByteModels {
public:
    void encode(ArithEncoder& encoder, uint8_t previous, uint8_t value) {
        Slot& slot = slots_[previous];
        if (!slot.model) {
            slot.model = encoder.new_symbol_model(256);
            encoder.reset_symbol_model(*slot.model);
            ++made;
        } else if (!slot.used_in_chunk) {
            ++reused_from_earlier_chunk;
        }
        slot.used_in_chunk = true;
        encoder.encode_symbol(*slot.model, value);
    }

    bool reset(ArithEncoder& encoder) {
        bool ok = true;
        for (Slot& slot : slots_) {
            slot.used_in_chunk = false;
            if (slot.model) ok = encoder.reset_symbol_model(*slot.model) && ok;
        }
        return ok;
    }

    uint64_t made = 0;                       // models made on first use
    uint64_t reused_from_earlier_chunk = 0;  // first use in a chunk of an older model

private:
    struct Slot {
        std::unique_ptr<EncoderSymbolModel> model;
        bool used_in_chunk = false;
    };
    std::array<Slot, 256> slots_;
};

// Points as an airborne scanner makes them: pulses of one to four returns
// along back-and-forth scan lines over gently rolling ground, with the
// scan angle, direction and edge flags, classes and intensities that go with
// them. Deterministic for a given seed.
std::vector<Point10Item> point10_random_walk(size_t count, uint32_t seed);

}  // namespace tavrine
