/*
 * Turns a bit model's running counts into a new probability at lengthening intervals, halving the
 * counts past a limit so that recent bits weigh more.
 */
#include "decode/bit_model.h"

namespace tavrine {

void BitModel::reset() {
    update_period = 4;
    countdown = 4;
    zero_probability = 4096;
    zero_count = 1;
    total_count = 2;
}

void BitModel::adapt() {
    total_count += update_period;
    if (total_count > kCountLimit) {
        total_count = (total_count + 1) >> 1;
        zero_count = (zero_count + 1) >> 1;
        // A probability of 1 for zero would leave the 1 bit no room.
        if (zero_count == total_count) ++total_count;
    }
    // Dividing first keeps the product below 2^31; 3 zeros of 6 give 4095.
    zero_probability = (zero_count * (0x80000000u / total_count)) >> 18;
    update_period = (5 * update_period) >> 2;
    if (update_period > kPeriodLimit) update_period = kPeriodLimit;
    countdown = update_period;
}

}  // namespace tavrine
