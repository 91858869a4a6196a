/*
 * Rebuilds each byte by adding a decoded difference to the same byte of the previous item, with a
 * separate adaptive model per position.
 */
#include "decode/items/byte_decoder_v2.h"

#include <algorithm>

namespace tavrine {

ByteDecoderV2::ByteDecoderV2(ArithDecoder& decoder, uint32_t byte_count)
    : decoder(decoder), byte_count(byte_count), previous_bytes(byte_count) {
    byte_models.reserve(byte_count);
    for (uint32_t i = 0; i < byte_count; ++i) byte_models.push_back(decoder.new_symbol_model(256));
}

bool ByteDecoderV2::init(const uint8_t* item) {
    bool ok = true;
    // The reset stands before `&& ok` so that a failure does not skip the remaining models.
    for (auto& model : byte_models) ok = decoder.reset_symbol_model(*model) && ok;
    std::copy_n(item, byte_count, previous_bytes.begin());
    return ok;
}

void ByteDecoderV2::read(uint8_t* item) {
    for (uint32_t i = 0; i < byte_count; ++i) {
        // The sum wraps modulo 256: 250 plus symbol 10 gives 4.
        previous_bytes[i] = static_cast<uint8_t>(previous_bytes[i] + decoder.decode_symbol(*byte_models[i]));
    }
    std::copy_n(previous_bytes.begin(), byte_count, item);
}

}  // namespace tavrine
