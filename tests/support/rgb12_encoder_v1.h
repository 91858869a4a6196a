#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "decode/items/rgb12_shared.h"
#include "tests/support/arith_encoder.h"
#include "tests/support/encoder_symbol_model.h"
#include "tests/support/integer_compressor.h"

namespace tavrine {

// Codes colour items of version 1; the mirror image of Rgb12DecoderV1.
// Per chunk: init with the first item (stored raw by the caller), then one
// write per further item between the encoder's start and finish.
class Rgb12EncoderV1 {
public:
    explicit Rgb12EncoderV1(ArithEncoder& encoder);

    bool init(const uint8_t* item);
    void write(const uint8_t* item);

    // How often each change mask was written.
    const std::array<uint64_t, 64>& mask_counts() const { return mask_counts_; }

private:
    ArithEncoder& encoder;
    Rgb12Item::Bytes previous_rgb = {};
    std::unique_ptr<EncoderSymbolModel> byte_change_model;
    IntegerCompressor rgb_compressor;
    std::array<uint64_t, 64> mask_counts_ = {};
};

}  // namespace tavrine
