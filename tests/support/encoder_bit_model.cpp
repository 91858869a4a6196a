/*
 * Estimates the chance of a 0 bit from running counts, refreshed at growing intervals of at most
 * 64 bits.
 */
#include "tests/support/encoder_bit_model.h"

namespace tavrine {

void EncoderBitModel::reset() {
    *this = EncoderBitModel();
}

void EncoderBitModel::adapt() {
    total_count += update_period;
    if (total_count > 8192) {
        total_count = (total_count + 1) / 2;
        zero_count = (zero_count + 1) / 2;
        // Rounding can make both counts equal, which would leave bit 1 almost no interval.
        if (total_count == zero_count) total_count += 1;
    }
    const uint32_t scale = 2147483648u / total_count;
    zero_probability = (zero_count * scale) >> 18;
    update_period = update_period * 5 / 4;
    if (update_period > 64) update_period = 64;
    countdown = update_period;
}

}  // namespace tavrine
