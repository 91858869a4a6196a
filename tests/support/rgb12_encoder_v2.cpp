/*
 * Codes each item as a change mask followed by wrapped byte differences to a prediction. Red is
 * predicted from the previous item alone, while green and blue also follow how far the channels
 * before them have moved. Grey items carry red only.
 */
#include "tests/support/rgb12_encoder_v2.h"

namespace tavrine {

Rgb12EncoderV2::Rgb12EncoderV2(ArithEncoder& encoder)
    : encoder(encoder), byte_change_model(encoder.new_symbol_model(rgb12_v2::kMaskSymbols)) {
    for (auto& model : byte_delta_models) model = encoder.new_symbol_model(256);
}

bool Rgb12EncoderV2::init(const uint8_t* item) {
    bool ok = encoder.reset_symbol_model(*byte_change_model);
    for (auto& model : byte_delta_models) ok = encoder.reset_symbol_model(*model) && ok;
    previous_rgb = Rgb12Item::load(item);
    return ok;
}

void Rgb12EncoderV2::encode_byte(uint8_t value, int32_t unclamped_prediction, int i, int clamp_slot) {
    if (clamp_slot >= 0 && unclamped_prediction < 0) ++coverage_.clamped_low[clamp_slot];
    if (clamp_slot >= 0 && unclamped_prediction > 255) ++coverage_.clamped_high[clamp_slot];
    const uint8_t prediction = clamp_byte(unclamped_prediction);
    // The difference wraps modulo 256, so 256 symbols suffice: value 3 against prediction 250 is
    // coded as 9.
    encoder.encode_symbol(*byte_delta_models[i], static_cast<uint8_t>(value - prediction));
}

void Rgb12EncoderV2::write(const uint8_t* item) {
    const Rgb12Item::Bytes n = Rgb12Item::load(item);
    const Rgb12Item::Bytes& p = previous_rgb;

    uint32_t mask = 0;
    if (n[0] != p[0]) mask |= 1;
    if (n[1] != p[1]) mask |= 2;
    const bool grey = n[2] == n[0] && n[4] == n[0] && n[3] == n[1] && n[5] == n[1];
    if (!grey) {
        mask |= rgb12_v2::kColourBit;
        if (n[2] != p[2]) mask |= 4;
        if (n[3] != p[3]) mask |= 8;
        if (n[4] != p[4]) mask |= 16;
        if (n[5] != p[5]) mask |= 32;
    }
    ++coverage_.masks[mask];
    encoder.encode_symbol(*byte_change_model, mask);

    if (mask & 1) encode_byte(n[0], p[0], 0, -1);
    if (mask & 2) encode_byte(n[1], p[1], 1, -1);
    if (!grey) {
        const int32_t dlow = n[0] - p[0];
        const int32_t dhigh = n[1] - p[1];
        if (mask & 4) encode_byte(n[2], p[2] + dlow, 2, 0);
        // Blue moves by the mean of the red and green changes, so green is coded first. If red
        // rises by 10 and green by 4, blue is expected 7 higher.
        if (mask & 16) encode_byte(n[4], p[4] + (dlow + n[2] - p[2]) / 2, 4, 2);
        if (mask & 8) encode_byte(n[3], p[3] + dhigh, 3, 1);
        if (mask & 32) encode_byte(n[5], p[5] + (dhigh + n[3] - p[3]) / 2, 5, 3);
    }
    previous_rgb = n;
}

}  // namespace tavrine
