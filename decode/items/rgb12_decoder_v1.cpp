/*
 * Rebuilds each colour by patching the one before it. init resets the models and seeds
 * previous_rgb, which read then updates in place, so no colour can be skipped.
 */
#include "decode/items/rgb12_decoder_v1.h"

namespace tavrine {

Rgb12DecoderV1::Rgb12DecoderV1(ArithDecoder& decoder)
    : decoder(decoder),
      byte_change_model(decoder.new_symbol_model(rgb12_v1::kMaskSymbols)),
      rgb_decompressor(decoder, 8, rgb12_v1::kContexts) {}

bool Rgb12DecoderV1::init(const uint8_t* item) {
    bool ok = decoder.reset_symbol_model(*byte_change_model);
    ok = rgb_decompressor.init_decoding() && ok;
    previous_rgb = Rgb12Item::load(item);
    return ok;
}

void Rgb12DecoderV1::read(uint8_t* item) {
    const uint32_t mask = decoder.decode_symbol(*byte_change_model);
    for (uint32_t i = 0; i < Rgb12Item::kSize; ++i) {
        // A clear bit keeps the previous byte: mask 5 corrects bytes 0 and 2 alone.
        if (mask & (1u << i)) {
            previous_rgb[i] = static_cast<uint8_t>(rgb_decompressor.decompress(previous_rgb[i], i));
        }
    }
    Rgb12Item::store(item, previous_rgb);
}

}  // namespace tavrine
