/*
 * Rebuilds a group of bytes by correcting the group before it. `init` keeps the raw first item,
 * and `read` updates that copy in place, so items must be decoded in order.
 */
#include "decode/items/byte_decoder_v1.h"

#include <algorithm>

namespace tavrine {

ByteDecoderV1::ByteDecoderV1(ArithDecoder& decoder, uint32_t byte_count)
    : byte_count(byte_count),
      previous_bytes(byte_count),
      bytes_decompressor(decoder, 8, byte_count) {}

bool ByteDecoderV1::init(const uint8_t* item) {
    std::copy_n(item, byte_count, previous_bytes.begin());
    return bytes_decompressor.init_decoding();
}

void ByteDecoderV1::read(uint8_t* item) {
    for (uint32_t i = 0; i < byte_count; ++i) {
        // The 8-bit decompressor folds into 0..255, so the low byte is all.
        previous_bytes[i] = static_cast<uint8_t>(bytes_decompressor.decompress(previous_bytes[i], i));
    }
    // Predictions use the private copy, so the caller may change `item` afterwards.
    std::copy_n(previous_bytes.begin(), byte_count, item);
}

}  // namespace tavrine
