/*
 * Prepares the decoding of corrections. The constructor derives the number of classes, the modulus
 * and the correction limits from the value width or an explicit range, and init_decoding makes and
 * resets models to match. The inline decompress then reads a class with the context's model and
 * the place within it with a shared one. The model vectors are empty until init_decoding has run,
 * so it must come first and succeed.
 */
#include "decode/integer_decompressor.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace tavrine {

namespace {

// Class count for an explicit value range: the bit length of the range, one
// less for a power of two (1000 and 1024 both give 10).
uint32_t bits_for_range(uint32_t value_range) {
    const uint32_t bits = static_cast<uint32_t>(std::bit_width(value_range));
    return std::has_single_bit(value_range) ? bits - 1 : bits;
}

uint32_t derive_corrector_bits(uint32_t value_bits, uint32_t value_range) {
    if (value_range != 0) return bits_for_range(value_range);
    if (value_bits >= 1 && value_bits <= 31) return value_bits;
    return 32;
}

uint32_t derive_corrector_range(uint32_t value_bits, uint32_t value_range) {
    if (value_range != 0) return value_range;
    if (value_bits >= 1 && value_bits <= 31) return 1u << value_bits;
    return 0;
}

int32_t derive_corrector_min(uint32_t value_bits, uint32_t value_range) {
    const uint32_t range = derive_corrector_range(value_bits, value_range);
    if (range == 0) return INT32_MIN;
    // An even range has one more negative correction than positive ones: 256 gives -128 to 127,
    // while 5 gives -2 to 2.
    return -static_cast<int32_t>(range / 2);
}

int32_t derive_corrector_max(uint32_t value_bits, uint32_t value_range) {
    const uint32_t range = derive_corrector_range(value_bits, value_range);
    if (range == 0) return INT32_MAX;
    // In 32-bit wrap-around: min + range - 1 always fits a signed value here.
    return static_cast<int32_t>(
        static_cast<uint32_t>(derive_corrector_min(value_bits, value_range)) + range - 1);
}

}  // namespace

// The derive calls read the parameters, which hide the members of the same names.
IntegerDecompressor::IntegerDecompressor(ArithDecoder& decoder, uint32_t value_bits,
                                         uint32_t context_count, uint32_t modelled_bits,
                                         uint32_t value_range)
    : value_bits(value_bits),
      context_count(context_count),
      modelled_bits(modelled_bits),
      value_range(value_range),
      corrector_bits(derive_corrector_bits(value_bits, value_range)),
      corrector_range(derive_corrector_range(value_bits, value_range)),
      corrector_min(derive_corrector_min(value_bits, value_range)),
      corrector_max(derive_corrector_max(value_bits, value_range)),
      decoder(decoder) {}

bool IntegerDecompressor::init_decoding() {
    if (class_models.empty()) {
        class_models.reserve(context_count);
        // One symbol more than the largest class, to make room for class 0: 16 bits take 17.
        for (uint32_t i = 0; i < context_count; ++i) class_models.emplace_back(corrector_bits + 1);
        corrector_models.reserve(corrector_bits);
        for (uint32_t k = 1; k <= corrector_bits; ++k) {
            // Past 11 bits the model would exceed 2048 symbols; 0 symbols
            // makes its reset fail instead of overflowing the shift.
            const uint32_t bits = std::min(k, modelled_bits);
            // With 8 modelled bits, class 3 gets 8 symbols; class 12 gets 256 and leaves its 4 low
            // bits to raw reads.
            corrector_models.emplace_back(bits <= 11 ? 1u << bits : 0u);
        }
    }
    bool ok = true;
    // The reset stands before the && so that it still runs for the remaining models after one has
    // failed.
    for (SymbolModel& model : class_models) ok = decoder.reset_symbol_model(model) && ok;
    decoder.reset_bit_model(corrector_bit_model);
    for (SymbolModel& model : corrector_models) ok = decoder.reset_symbol_model(model) && ok;
    return ok;
}

}  // namespace tavrine
