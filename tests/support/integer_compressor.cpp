/*
 * Codes an integer as its difference from a prediction. The constructor derives the corrector's
 * modulus and bounds, init_encoding makes the models those sizes call for, and compress folds each
 * difference into the bounds before write_corrector splits it into a class and a place.
 * init_encoding must run before the first compress, because no models exist until then.
 */
#include "tests/support/integer_compressor.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>

namespace tavrine {

namespace {

// Counts the classes above class 0. A power of two loses one digit: 256 has nine binary digits but
// gives 8, while 300 keeps its nine.
uint32_t class_count(uint32_t value_bits, uint32_t value_range) {
    if (value_range != 0) {
        uint32_t bits = 0;
        while ((uint64_t{1} << bits) <= value_range) ++bits;  // digits of value_range
        if ((value_range & (value_range - 1)) == 0) --bits;
        return bits;
    }
    return value_bits >= 1 && value_bits <= 31 ? value_bits : 32;
}

// A result of 0 stands for the full 2^32, which 32 bits can't hold.
uint32_t modulus(uint32_t value_bits, uint32_t value_range) {
    if (value_range != 0) return value_range;
    return value_bits >= 1 && value_bits <= 31 ? 1u << value_bits : 0;
}

int32_t lowest(uint32_t value_bits, uint32_t value_range) {
    const uint32_t range = modulus(value_bits, value_range);
    return range == 0 ? INT32_MIN : -static_cast<int32_t>(range / 2);
}

int32_t highest(uint32_t value_bits, uint32_t value_range) {
    const uint32_t range = modulus(value_bits, value_range);
    if (range == 0) return INT32_MAX;
    // The sum runs in 64 bits because range can exceed INT32_MAX. A range of 256 gives -128 to
    // 127, one of 255 gives -127 to 127.
    return static_cast<int32_t>(int64_t{lowest(value_bits, value_range)} + range - 1);
}

}  // namespace

IntegerCompressor::IntegerCompressor(ArithEncoder& encoder, uint32_t value_bits,
                                     uint32_t context_count, uint32_t modelled_bits,
                                     uint32_t value_range)
    : value_bits(value_bits),
      context_count(context_count),
      modelled_bits(modelled_bits),
      value_range(value_range),
      corrector_bits(class_count(value_bits, value_range)),
      corrector_range(modulus(value_bits, value_range)),
      corrector_min(lowest(value_bits, value_range)),
      corrector_max(highest(value_bits, value_range)),
      encoder(encoder) {}

bool IntegerCompressor::init_encoding() {
    if (class_models.empty()) {
        for (uint32_t i = 0; i < context_count; ++i) class_models.emplace_back(corrector_bits + 1);
        for (uint32_t c = 1; c <= corrector_bits; ++c) {
            const uint32_t bits = std::min(c, modelled_bits);
            corrector_models.emplace_back(bits <= 11 ? 1u << bits : 0u);
        }
    }
    bool ok = true;
    // The reset stands before ok, so the remaining models are still reset after one has failed.
    for (EncoderSymbolModel& model : class_models) ok = encoder.reset_symbol_model(model) && ok;
    encoder.reset_bit_model(corrector_bit_model);
    for (EncoderSymbolModel& model : corrector_models) ok = encoder.reset_symbol_model(model) && ok;
    return ok;
}

void IntegerCompressor::compress(int32_t prediction, int32_t real, uint32_t context) {
    assert(context < context_count);
    // The difference in 64 bits, folded into corrector_min .. corrector_max.
    int64_t corrector = int64_t{real} - prediction;
    // Without a range the difference wraps modulo 2^32. Otherwise a single fold has to do, so
    // prediction and real must come from the same range: with 256 values, 250 against a prediction
    // of 10 gives 240, which folds to -16.
    if (corrector_range == 0) {
        corrector = static_cast<int32_t>(static_cast<uint32_t>(corrector));
    } else if (corrector < corrector_min) {
        corrector += corrector_range;
    } else if (corrector > corrector_max) {
        corrector -= corrector_range;
    }
    assert(corrector >= corrector_min && corrector <= corrector_max);
    write_corrector(static_cast<int32_t>(corrector), class_models[context]);
}

void IntegerCompressor::write_corrector(int32_t c, EncoderSymbolModel& class_model) {
    // Class k covers -(2^k - 1) .. -2^(k-1) and 2^(k-1) + 1 .. 2^k; class 0
    // covers 0 and 1. The symbol within class k is c - 1 for the upper half
    // and c + 2^k - 1 for the lower half.
    const int64_t wide = c;
    uint64_t place = 0;
    // c = 5 gives place 4 and k = 3; c = -5 also gives k = 3, with place -5 + 7 = 2.
    if (wide == 0 || wide == 1) {
        k = 0;
    } else if (wide > 1) {
        place = static_cast<uint64_t>(wide - 1);
        k = static_cast<uint32_t>(std::bit_width(place));
    } else {
        k = static_cast<uint32_t>(std::bit_width(static_cast<uint64_t>(-wide)));
        place = static_cast<uint64_t>(wide + ((int64_t{1} << k) - 1));
    }
    assert(k <= corrector_bits);
    // In class 32 the only int32_t is INT32_MIN, so the class symbol alone settles it.
    encoder.encode_symbol(class_model, k);
    if (k == 0) {
        encoder.encode_bit(corrector_bit_model, static_cast<uint32_t>(c));
    } else if (k < 32) {
        if (k <= modelled_bits) {
            encoder.encode_symbol(corrector_models[k - 1], static_cast<uint32_t>(place));
        } else {
            // Only the top modelled_bits of the place go through a model. With 8 of them, c = 600
            // has place 599 and k = 10: symbol 149, then raw bits 3.
            const uint32_t raw_bits = k - modelled_bits;
            encoder.encode_symbol(corrector_models[k - 1], static_cast<uint32_t>(place >> raw_bits));
            encoder.write_raw_bits(static_cast<uint32_t>(place & ((uint64_t{1} << raw_bits) - 1)),
                                   raw_bits);
        }
    }
}

}  // namespace tavrine
