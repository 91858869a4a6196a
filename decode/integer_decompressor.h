#pragma once

#include <cstdint>
#include <vector>

#include "decode/arith_decoder.h"
#include "decode/bit_model.h"
#include "decode/symbol_model.h"

namespace tavrine {

// Decodes an integer coded as a correction to a prediction. A correction is
// coded as its class k (the bit length of its magnitude) with the context's
// class model, then its place within the class with a model shared by all
// contexts; above `modelled_bits` the low k - modelled_bits bits come raw.
//
// Class 0 holds the corrections 0 and 1; class k >= 1 holds -(2^k - 1) ..
// -2^(k-1) and 2^(k-1) + 1 .. 2^k: class 1 holds -1 and 2, class 2 holds -3,
// -2, 3 and 4, class 3 holds -7 .. -4 and 5 .. 8.
//
// Results are folded back into 0 .. corrector_range - 1 (8 bits: prediction
// 250 plus correction 10 gives 4); 32-bit values wrap modulo 2^32.
// On cache lines of its own, for the reason SymbolModel gives.
class alignas(64) IntegerDecompressor {
public:
    // `decoder` must outlive the decompressor. `modelled_bits` at most 11 and
    // `value_range` 0 or at least 2, so that every model can be made.
    explicit IntegerDecompressor(ArithDecoder& decoder, uint32_t value_bits = 16,
                                 uint32_t context_count = 1, uint32_t modelled_bits = 8,
                                 uint32_t value_range = 0);

    // Makes the models on the first call and resets all of them on every
    // call; once per chunk, before the first decompress(). False only when
    // a model cannot be made (arguments outside the limits above).
    bool init_decoding();

    // `context` in 0 .. context_count - 1.
    int32_t decompress(int32_t prediction, uint32_t context = 0) {
        ArithCursor c = decoder.cursor();
        const int32_t value = decompress(c, prediction, context);
        decoder.commit(c);
        return value;
    }
    // The same on an item decoder's cursor, taken from the same decoder.
    [[gnu::always_inline]] int32_t decompress(ArithCursor& c, int32_t prediction, uint32_t context) {
        uint32_t value = static_cast<uint32_t>(prediction) +
                         static_cast<uint32_t>(read_corrector(c, class_models[context]));
        // Selects, not branches: whether the sum leaves the range is as
        // random as the correction's sign.
        const uint32_t folded_up = value + corrector_range;
        const uint32_t folded_down = value - corrector_range;
        const uint32_t in_range = value >= corrector_range ? folded_down : value;
        return static_cast<int32_t>(static_cast<int32_t>(value) < 0 ? folded_up : in_range);
    }

    // The class of the last correction decoded, 0 .. corrector_bits.
    uint32_t last_k() const { return k; }

    const uint32_t value_bits;
    const uint32_t context_count;
    const uint32_t modelled_bits;
    const uint32_t value_range;
    const uint32_t corrector_bits;   // the largest class
    const uint32_t corrector_range;  // modulus of the values; 0 = 2^32 wrap
    const int32_t corrector_min;     // smallest correction
    const int32_t corrector_max;     // largest correction

private:
    [[gnu::always_inline]] int32_t read_corrector(ArithCursor& coder, SymbolModel& class_model) {
        k = coder.decode_symbol(class_model);
        if (k == 0) return static_cast<int32_t>(coder.decode_bit(corrector_bit_model));
        if (k >= 32) return corrector_min;
        uint32_t c;
        if (k <= modelled_bits) {
            c = coder.decode_symbol(corrector_models[k - 1]);
        } else {
            const uint32_t e = k - modelled_bits;
            c = coder.decode_symbol(corrector_models[k - 1]);
            c = (c << e) | coder.read_raw_bits(e);
        }
        // Upper half of the class: 2^(k-1) + 1 .. 2^k; lower half negative,
        // c - (2^k - 1). The half is the correction's sign, a coin toss for
        // the predictor, so it is taken by a mask rather than a branch.
        const uint32_t lower_half_mask = 0u - static_cast<uint32_t>(c < (1u << (k - 1)));
        return static_cast<int32_t>(c + 1 - (lower_half_mask & (1u << k)));
    }

    ArithDecoder& decoder;
    uint32_t k = 0;
    std::vector<SymbolModel> class_models;      // one per context
    BitModel corrector_bit_model;               // class 0
    std::vector<SymbolModel> corrector_models;  // class k at k - 1
};

}  // namespace tavrine
