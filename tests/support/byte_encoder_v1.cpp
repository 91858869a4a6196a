/*
 * Codes each byte of an item with the same byte of the item before as its prediction and its
 * position as the context, so every byte position keeps its own history.
 */
#include "tests/support/byte_encoder_v1.h"

#include <algorithm>

namespace tavrine {

ByteEncoderV1::ByteEncoderV1(ArithEncoder& encoder, uint32_t byte_count)
    : byte_count(byte_count), previous_bytes(byte_count), bytes_compressor(encoder, 8, byte_count) {}

bool ByteEncoderV1::init(const uint8_t* item) {
    std::copy_n(item, byte_count, previous_bytes.begin());
    return bytes_compressor.init_encoding();
}

void ByteEncoderV1::write(const uint8_t* item) {
    for (uint32_t i = 0; i < byte_count; ++i) {
        bytes_compressor.compress(previous_bytes[i], item[i], i);
        previous_bytes[i] = item[i];
    }
}

}  // namespace tavrine
