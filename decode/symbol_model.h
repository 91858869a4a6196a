#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tavrine {

// Adaptive distribution over 2 to 2048 symbols, in units of 2^-15. The
// tables are made by the first reset() and reused by later ones. Models above
// 4 symbols (and not for encoding) get a lookup table that narrows the
// symbol search to the range of the quotient's top bits. The fields are the
// decoder's working state: only the decoder, reset() and adapt() write them.
// Each model on cache lines of its own: the decoders of two threads write
// their models' counts on every symbol, and models made one after the other
// for two workers would otherwise share a line between the two cores (two
// threads took a fifth more CPU than one for that alone).
class alignas(64) SymbolModel {
public:
    static constexpr uint32_t kMinSymbols = 2;
    static constexpr uint32_t kMaxSymbols = 2048;
    static constexpr uint32_t kCountLimit = 0x8000;

    explicit SymbolModel(uint32_t num_symbols, bool for_encoding = false)
        : num_symbols(num_symbols), for_encoding(for_encoding) {}

    // False when the model cannot be used: on the first reset for a symbol
    // count outside 2 .. 2048, or for initial counts that are not one count
    // >= 1 per symbol summing to at most 32768. Empty `initial_counts` means
    // a count of 1 for every symbol. A model that nothing has decoded with
    // since its last reset to those same counts is already in that state and
    // is left as it is: a file of one-point chunks resets hundreds of models
    // per point, and decodes with almost none of them.
    bool reset(std::span<const uint32_t> initial_counts = {});
    // Rebuilds `cumulative` (and `lookup_table`) from `counts`, halving the
    // counts (rounding up, so none drops to 0) once their total passes 32768.
    void adapt();

    bool is_ready() const { return !cumulative.empty(); }

    // The tables that every decode reads hold 16-bit entries (cumulative
    // values are below 2^15, symbols below 2048): half the cache lines for
    // the models of an item, whose loads lie on the chain from one symbol
    // to the next.
    std::vector<uint16_t> cumulative;    // num_symbols entries, strictly increasing, < 2^15
    std::vector<uint32_t> counts;        // num_symbols entries, each >= 1
    std::vector<uint16_t> lookup_table;  // lookup_size + 2 entries, or none
    uint32_t total_count = 0;            // sum of counts after adapt()
    uint32_t update_period = 0;
    uint32_t countdown = 0;              // decodes left until the next adapt()
    uint32_t num_symbols;
    uint32_t last_symbol = 0;
    uint32_t lookup_size = 0;            // power of two, 0 without a lookup table
    uint32_t lookup_shift = 0;           // 15 - log2(lookup_size), 0 without
    bool for_encoding;
    bool reset_uniform = false;          // the last reset gave every symbol a count of 1

private:
    // Every decode takes one from countdown, and adapt() leaves update_period
    // above the value reset() gives it (it grows by a quarter from at least
    // 4, and its cap is larger still): both at that value means no symbol was
    // decoded since the reset.
    bool untouched_since_uniform_reset() const {
        const uint32_t first_period = (num_symbols + 6) >> 1;
        return reset_uniform && countdown == first_period && update_period == first_period;
    }
};

}  // namespace tavrine
