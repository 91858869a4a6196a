/*
 * Keeps symbol counts and turns them into cumulative frequencies, at intervals that grow up to a
 * limit. reset must succeed before the first use, as it sizes both tables.
 */
#include "tests/support/encoder_symbol_model.h"

namespace tavrine {

bool EncoderSymbolModel::reset() {
    if (num_symbols < 2 || num_symbols > 2048) return false;
    last_symbol = num_symbols - 1;
    cumulative.assign(num_symbols, 0);
    counts.assign(num_symbols, 1);
    total_count = 0;
    // Makes adapt's total match the counts of 1: two symbols give a total of 2 and cumulative 0
    // and 16384.
    update_period = num_symbols;
    adapt();
    update_period = (num_symbols + 6) / 2;
    countdown = update_period;
    return true;
}

void EncoderSymbolModel::adapt() {
    total_count += update_period;
    if (total_count > 32768) {
        total_count = 0;
        for (uint32_t& count : counts) {
            // Rounding up keeps every count at 1 or more, so no symbol loses its interval.
            count = (count + 1) / 2;
            total_count += count;
        }
    }
    const uint32_t scale = 2147483648u / total_count;
    uint32_t below = 0;
    for (uint32_t k = 0; k < num_symbols; ++k) {
        cumulative[k] = (scale * below) >> 16;
        below += counts[k];
    }
    update_period = update_period * 5 / 4;
    const uint32_t limit = 8 * (num_symbols + 6);
    if (update_period > limit) update_period = limit;
    countdown = update_period;
}

}  // namespace tavrine
