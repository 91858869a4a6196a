#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "decode/items/rgb12_shared.h"
#include "tests/support/arith_encoder.h"
#include "tests/support/encoder_symbol_model.h"

namespace tavrine {

// How the version 2 coding went: the masks written, and how often a
// prediction of green (index 0 low, 1 high) or blue (2 low, 3 high) was held
// at 0 or 255 by the clamp.
struct Rgb12CoverageV2 {
    std::array<uint64_t, 128> masks = {};
    std::array<uint64_t, 4> clamped_low = {};
    std::array<uint64_t, 4> clamped_high = {};
};

// Codes colour items of version 2; the mirror image of Rgb12DecoderV2.
// Per chunk: init with the first item (stored raw by the caller), then one
// write per further item between the encoder's start and finish.
class Rgb12EncoderV2 {
public:
    explicit Rgb12EncoderV2(ArithEncoder& encoder);

    bool init(const uint8_t* item);
    void write(const uint8_t* item);

    const Rgb12CoverageV2& coverage() const { return coverage_; }

private:
    // Codes `value` as its difference to `prediction` with model `i`.
    void encode_byte(uint8_t value, int32_t unclamped_prediction, int i, int clamp_slot);

    ArithEncoder& encoder;
    Rgb12Item::Bytes previous_rgb = {};
    std::unique_ptr<EncoderSymbolModel> byte_change_model;
    std::array<std::unique_ptr<EncoderSymbolModel>, Rgb12Item::kSize> byte_delta_models;
    Rgb12CoverageV2 coverage_;
};

}  // namespace tavrine
