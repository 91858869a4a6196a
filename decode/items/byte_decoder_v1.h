#pragma once

#include <cstdint>
#include <vector>

#include "decode/arith_decoder.h"
#include "decode/integer_decompressor.h"
#include "decode/item_reader.h"

namespace tavrine {

// Decodes the extra bytes of a point (n bytes of unknown meaning), version 1:
// each byte as a correction to the same byte of the previous point, one
// context per byte position.
class ByteDecoderV1 final : public ItemDecoder {
public:
    // `decoder` must outlive this object; `byte_count` is the item's size.
    ByteDecoderV1(ArithDecoder& decoder, uint32_t byte_count);

    // Starts a chunk from its raw first item (`byte_count` bytes); reads
    // nothing from the decoder. Must precede the first read.
    bool init(const uint8_t* item) override;
    // Decodes the next `byte_count` bytes into `item`. Throws EndOfData when
    // the coded bytes run out.
    void read(uint8_t* item) override;

private:
    const uint32_t byte_count;
    std::vector<uint8_t> previous_bytes;  // byte_count entries
    IntegerDecompressor bytes_decompressor;
};

}  // namespace tavrine
