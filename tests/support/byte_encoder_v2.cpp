/*
 * Codes each byte of an item as its difference from the same byte of the item before, with one
 * 256-symbol model per byte position.
 */
#include "tests/support/byte_encoder_v2.h"

#include <algorithm>

namespace tavrine {

ByteEncoderV2::ByteEncoderV2(ArithEncoder& encoder, uint32_t byte_count)
    : encoder(encoder), byte_count(byte_count), previous_bytes(byte_count) {
    for (uint32_t i = 0; i < byte_count; ++i) byte_models.push_back(encoder.new_symbol_model(256));
}

bool ByteEncoderV2::init(const uint8_t* item) {
    bool ok = true;
    // The reset stands before ok, so a failure does not skip the later models.
    for (auto& model : byte_models) ok = encoder.reset_symbol_model(*model) && ok;
    std::copy_n(item, byte_count, previous_bytes.begin());
    return ok;
}

void ByteEncoderV2::write(const uint8_t* item) {
    for (uint32_t i = 0; i < byte_count; ++i) {
        // Differences wrap at 256: from 250 to 3 is 9.
        encoder.encode_symbol(*byte_models[i], static_cast<uint8_t>(item[i] - previous_bytes[i]));
        previous_bytes[i] = item[i];
    }
}

}  // namespace tavrine
