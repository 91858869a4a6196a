#pragma once

#include <cstdint>
#include <memory>

#include "decode/arith_decoder.h"
#include "decode/integer_decompressor.h"
#include "decode/item_reader.h"
#include "decode/items/rgb12_shared.h"
#include "decode/symbol_model.h"

namespace tavrine {

// Decodes colour items of version 1: a mask of the changed bytes, then a
// correction to the previous value of each changed byte, one context per byte.
class Rgb12DecoderV1 final : public ItemDecoder {
public:
    // `decoder` must outlive this object.
    explicit Rgb12DecoderV1(ArithDecoder& decoder);

    // Starts a chunk from its raw first colour (6 bytes); reads nothing from
    // the decoder. Must precede the first read.
    bool init(const uint8_t* item) override;
    // Decodes the next colour into 6 bytes at `item`. Throws EndOfData when
    // the coded bytes run out.
    void read(uint8_t* item) override;

private:
    ArithDecoder& decoder;
    Rgb12Item::Bytes previous_rgb = {};
    std::unique_ptr<SymbolModel> byte_change_model;
    IntegerDecompressor rgb_decompressor;
};

}  // namespace tavrine
