/*
 * Starts a decode by loading four coded bytes under the widest interval, creates models, and reads
 * floating-point values as the bits of raw integers.
 */
#include "decode/arith_decoder.h"

#include <bit>

namespace tavrine {

bool ArithDecoder::start_decoding(ByteStreamIn* new_stream) {
    if (new_stream == nullptr) return false;
    stream = new_stream;
    interval_length = 0xFFFFFFFF;
    // The first byte is the most significant: 12 34 56 78 gives 0x12345678. Separate statements
    // fix the order of the reads.
    code_value = stream->read_byte() << 24;
    code_value |= stream->read_byte() << 16;
    code_value |= stream->read_byte() << 8;
    code_value |= stream->read_byte();
    return true;
}

std::unique_ptr<BitModel> ArithDecoder::new_bit_model() {
    return std::make_unique<BitModel>();
}

std::unique_ptr<SymbolModel> ArithDecoder::new_symbol_model(uint32_t num_symbols) {
    return std::make_unique<SymbolModel>(num_symbols, false);
}

float ArithDecoder::read_raw_float() {
    return std::bit_cast<float>(read_raw_u32());
}

double ArithDecoder::read_raw_double() {
    return std::bit_cast<double>(read_raw_u64());
}

}  // namespace tavrine
