#pragma once

#include <cstdint>
#include <vector>

namespace tavrine {

// The encoder's twin of SymbolModel (no lookup table: the encoder knows the
// symbol). Written on its own, it must adapt exactly like the decoder's.
class EncoderSymbolModel {
public:
    explicit EncoderSymbolModel(uint32_t num_symbols) : num_symbols(num_symbols) {}

    // False for fewer than 2 or more than 2048 symbols. All counts start at 1.
    bool reset();
    void adapt();

    std::vector<uint32_t> cumulative;  // in units of 2^-15
    std::vector<uint32_t> counts;
    uint32_t total_count = 0;
    uint32_t update_period = 0;
    uint32_t countdown = 0;
    uint32_t num_symbols;
    uint32_t last_symbol = 0;
};

}  // namespace tavrine
