/*
 * Codes each item as a mask of the bytes that differ from the previous item, then a correction for
 * each of those bytes in the compressor context of its position.
 */
#include "tests/support/rgb12_encoder_v1.h"

namespace tavrine {

Rgb12EncoderV1::Rgb12EncoderV1(ArithEncoder& encoder)
    : encoder(encoder),
      byte_change_model(encoder.new_symbol_model(rgb12_v1::kMaskSymbols)),
      rgb_compressor(encoder, 8, rgb12_v1::kContexts) {}

bool Rgb12EncoderV1::init(const uint8_t* item) {
    bool ok = encoder.reset_symbol_model(*byte_change_model);
    // The call stands left of && so that it runs even when the model reset has failed.
    ok = rgb_compressor.init_encoding() && ok;
    previous_rgb = Rgb12Item::load(item);
    return ok;
}

void Rgb12EncoderV1::write(const uint8_t* item) {
    const Rgb12Item::Bytes n = Rgb12Item::load(item);
    uint32_t mask = 0;
    for (uint32_t i = 0; i < Rgb12Item::kSize; ++i) {
        if (n[i] != previous_rgb[i]) mask |= 1u << i;
    }
    ++mask_counts_[mask];
    encoder.encode_symbol(*byte_change_model, mask);
    for (uint32_t i = 0; i < Rgb12Item::kSize; ++i) {
        if (mask & (1u << i)) rgb_compressor.compress(previous_rgb[i], n[i], i);
    }
    previous_rgb = n;
}

}  // namespace tavrine
