#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/arith_encoder.h"
#include "tests/support/encoder_bit_model.h"
#include "tests/support/encoder_symbol_model.h"

namespace tavrine {

// The mirror image of IntegerDecompressor: codes real - prediction, folded
// into corrector_min .. corrector_max, as a class and a place in the class.
class IntegerCompressor {
public:
    explicit IntegerCompressor(ArithEncoder& encoder, uint32_t value_bits = 16,
                               uint32_t context_count = 1, uint32_t modelled_bits = 8,
                               uint32_t value_range = 0);

    // Makes the models on the first call, resets them on every call.
    bool init_encoding();
    void compress(int32_t prediction, int32_t real, uint32_t context = 0);
    uint32_t last_k() const { return k; }

    const uint32_t value_bits;
    const uint32_t context_count;
    const uint32_t modelled_bits;
    const uint32_t value_range;
    const uint32_t corrector_bits;
    const uint32_t corrector_range;
    const int32_t corrector_min;
    const int32_t corrector_max;

private:
    void write_corrector(int32_t c, EncoderSymbolModel& class_model);

    ArithEncoder& encoder;
    uint32_t k = 0;
    std::vector<EncoderSymbolModel> class_models;
    EncoderBitModel corrector_bit_model;
    std::vector<EncoderSymbolModel> corrector_models;  // class k at k - 1
};

}  // namespace tavrine
