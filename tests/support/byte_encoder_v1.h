#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/arith_encoder.h"
#include "tests/support/integer_compressor.h"

namespace tavrine {

// Codes extra-byte items of version 1; the mirror image of ByteDecoderV1.
// Per chunk: init with the first item (stored raw by the caller), then one
// write per further item between the encoder's start and finish.
class ByteEncoderV1 {
public:
    ByteEncoderV1(ArithEncoder& encoder, uint32_t byte_count);

    bool init(const uint8_t* item);
    void write(const uint8_t* item);

private:
    const uint32_t byte_count;
    std::vector<uint8_t> previous_bytes;
    IntegerCompressor bytes_compressor;
};

}  // namespace tavrine
