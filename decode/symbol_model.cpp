#include "decode/symbol_model.h"

#include <algorithm>
#include <cstdint>

namespace tavrine {

bool SymbolModel::reset(std::span<const uint32_t> initial_counts) {
    if (initial_counts.empty() && untouched_since_uniform_reset()) return true;
    if (cumulative.empty()) {
        if (num_symbols < kMinSymbols || num_symbols > kMaxSymbols) return false;
        last_symbol = num_symbols - 1;
        if (!for_encoding && num_symbols > 4) {
            // Four entries per symbol or more: a likely symbol then owns
            // whole entries and is found without a search step. Against one
            // entry per four symbols, point items decode 7 % faster and
            // colours 20 %, at one thread and at two alike, with two entries
            // a symbol; four take a fifth of the search's mispredicted loop
            // ends away and decode the survey 4 % faster on one thread,
            // eight lose it again to the rebuilds. The tables stay a few
            // kilobytes per model.
            // From 5 symbols on, the division and a table beat the
            // bisection, whose steps of a load, a multiplication and a
            // select each follow one another (6 M points at one thread:
            // 1.96 to 1.86 s against tables from 17 symbols on).
            // Any table gives the same symbols; only the speed differs.
            uint32_t table_bits = 3;
            while (4 * num_symbols > (1u << table_bits)) ++table_bits;
            lookup_size = 1u << table_bits;
            lookup_shift = 15 - table_bits;
            lookup_table.assign(lookup_size + 2, 0);
        } else {
            lookup_size = 0;
            lookup_shift = 0;
        }
        cumulative.assign(num_symbols, 0);
        counts.assign(num_symbols, 0);
    }

    // Initial counts are taken only when they keep every symbol codable and
    // the cumulative products within 32 bits: one count >= 1 per symbol,
    // totalling at most the count limit.
    uint64_t initial_total = 0;
    if (!initial_counts.empty()) {
        if (initial_counts.size() != num_symbols) return false;
        for (const uint32_t count : initial_counts) {
            if (count == 0) return false;
            initial_total += count;
        }
        if (initial_total > kCountLimit) return false;
    }

    if (initial_counts.empty()) {
        for (uint32_t& count : counts) count = 1;
        total_count = 0;
        update_period = num_symbols;
    } else {
        for (uint32_t k = 0; k < num_symbols; ++k) counts[k] = initial_counts[k];
        // adapt() adds update_period, which must bring total_count to the
        // real sum of the counts for the scale to stay exact.
        total_count = 0;
        update_period = static_cast<uint32_t>(initial_total);
    }
    adapt();
    update_period = countdown = (num_symbols + 6) >> 1;
    reset_uniform = initial_counts.empty();
    return true;
}

void SymbolModel::adapt() {
    total_count += update_period;
    if (total_count > kCountLimit) {
        total_count = 0;
        for (uint32_t& count : counts) {
            count = (count + 1) >> 1;
            total_count += count;
        }
    }

    const uint32_t scale = 0x80000000u / total_count;
    uint32_t sum = 0;
    if (lookup_size != 0) {
        // Entry j (from 1) is the number of symbols whose cumulative value
        // falls in an earlier entry, less one: the last symbol starting
        // before entry j. Counted per entry first, then summed, so that no
        // loop runs a data-dependent number of times (filling each range in
        // turn mispredicted its end on most symbols).
        std::fill(lookup_table.begin(), lookup_table.end(), uint16_t{0});
        for (uint32_t k = 0; k < num_symbols; ++k) {
            cumulative[k] = static_cast<uint16_t>((scale * sum) >> 16);
            sum += counts[k];
            ++lookup_table[(cumulative[k] >> lookup_shift) + 1];
        }
        uint32_t starts = 0;
        for (uint32_t j = 1; j <= lookup_size + 1; ++j) {
            starts += lookup_table[j];
            lookup_table[j] = static_cast<uint16_t>(starts - 1);
        }
        lookup_table[0] = 0;
    } else {
        for (uint32_t k = 0; k < num_symbols; ++k) {
            cumulative[k] = static_cast<uint16_t>((scale * sum) >> 16);
            sum += counts[k];
        }
    }

    update_period = (5 * update_period) >> 2;
    const uint32_t period_limit = (num_symbols + 6) << 3;
    if (update_period > period_limit) update_period = period_limit;
    countdown = update_period;
}

}  // namespace tavrine
