#include "decode/items/rgb12_decoder_v2.h"

namespace tavrine {

Rgb12DecoderV2::Rgb12DecoderV2(ArithDecoder& decoder)
    : decoder(decoder), byte_change_model(decoder.new_symbol_model(rgb12_v2::kMaskSymbols)) {
    for (auto& model : byte_delta_models) model = decoder.new_symbol_model(256);
}

bool Rgb12DecoderV2::init(const uint8_t* item) {
    bool ok = decoder.reset_symbol_model(*byte_change_model);
    for (auto& model : byte_delta_models) ok = decoder.reset_symbol_model(*model) && ok;
    previous_rgb = Rgb12Item::load(item);
    return ok;
}

// On one cursor for the whole item: see ArithCursor.
void Rgb12DecoderV2::read(uint8_t* item) {
    const Rgb12Item::Bytes& p = previous_rgb;
    Rgb12Item::Bytes n = p;
    ArithCursor coder = decoder.cursor();
    const uint32_t mask = coder.decode_symbol(*byte_change_model);

    if (mask & 1) n[0] = add_delta(coder, p[0], 0);
    if (mask & 2) n[1] = add_delta(coder, p[1], 1);

    if (mask & rgb12_v2::kColourBit) {
        const int32_t red_low_change = n[0] - p[0];
        const int32_t red_high_change = n[1] - p[1];
        // Stream order: green low, blue low, green high, blue high. Blue uses
        // green's change of the same half whether green was coded or copied.
        if (mask & 4) n[2] = add_delta(coder, rgb12_green_prediction(p[2], red_low_change), 2);
        if (mask & 16) n[4] = add_delta(coder, rgb12_blue_prediction(p[4], red_low_change, n[2] - p[2]), 4);
        if (mask & 8) n[3] = add_delta(coder, rgb12_green_prediction(p[3], red_high_change), 3);
        if (mask & 32) n[5] = add_delta(coder, rgb12_blue_prediction(p[5], red_high_change, n[3] - p[3]), 5);
    } else {
        n[2] = n[4] = n[0];
        n[3] = n[5] = n[1];
    }
    decoder.commit(coder);

    previous_rgb = n;
    Rgb12Item::store(item, n);
}

}  // namespace tavrine
