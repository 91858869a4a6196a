#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tests/support/arith_encoder.h"
#include "tests/support/encoder_symbol_model.h"

namespace tavrine {

// Codes extra-byte items of version 2; the mirror image of ByteDecoderV2.
// Per chunk: init with the first item (stored raw by the caller), then one
// write per further item between the encoder's start and finish.
class ByteEncoderV2 {
public:
    ByteEncoderV2(ArithEncoder& encoder, uint32_t byte_count);

    bool init(const uint8_t* item);
    void write(const uint8_t* item);

private:
    ArithEncoder& encoder;
    const uint32_t byte_count;
    std::vector<uint8_t> previous_bytes;
    std::vector<std::unique_ptr<EncoderSymbolModel>> byte_models;
};

}  // namespace tavrine
