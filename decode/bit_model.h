#pragma once

#include <cstdint>

namespace tavrine {

// Adaptive probability of a 0 bit, in units of 2^-13. The fields are the
// decoder's working state: only the decoder and reset() write them.
// On cache lines of its own, for the reason SymbolModel gives.
class alignas(64) BitModel {
public:
    static constexpr uint32_t kCountLimit = 0x2000;
    static constexpr uint32_t kPeriodLimit = 64;

    BitModel() = default;  // starts in the reset state

    void reset();
    // Re-derives zero_probability from the counts and lengthens the period:
    // 4, 5, 6, 7, 8, 10, 12, 15, 18, 22, 27, 33, 41, 51, 63, 64, 64, ...
    void adapt();

    uint32_t update_period = 4;
    uint32_t countdown = 4;           // decodes left until the next adapt()
    uint32_t zero_probability = 4096; // 1 .. 8191 after any adapt()
    uint32_t zero_count = 1;          // always < total_count
    uint32_t total_count = 2;
};

}  // namespace tavrine
