#pragma once

#include <cstdint>

namespace tavrine {

// The encoder's twin of BitModel: written on its own so that a round trip
// does not simply repeat the decoder's adaptation, yet it must adapt exactly
// like it for the coded bits to decode.
class EncoderBitModel {
public:
    EncoderBitModel() = default;  // starts in the reset state

    void reset();
    void adapt();

    uint32_t update_period = 4;
    uint32_t countdown = 4;
    uint32_t zero_probability = 4096;
    uint32_t zero_count = 1;
    uint32_t total_count = 2;
};

}  // namespace tavrine
