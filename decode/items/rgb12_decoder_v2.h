#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "decode/arith_decoder.h"
#include "decode/item_reader.h"
#include "decode/items/rgb12_shared.h"
#include "decode/symbol_model.h"

namespace tavrine {

// Decodes colour items of version 2: a mask of the changed bytes, then for
// each changed byte a difference to its prediction. Red is predicted from the
// previous red; green and blue from their previous values moved by the change
// seen in red (and green), since the channels of a colour tend to move
// together. A clear colour bit means greyscale: green and blue equal red.
class Rgb12DecoderV2 final : public ItemDecoder {
public:
    // `decoder` must outlive this object.
    explicit Rgb12DecoderV2(ArithDecoder& decoder);

    // Starts a chunk from its raw first colour (6 bytes); reads nothing from
    // the decoder. Must precede the first read.
    bool init(const uint8_t* item) override;
    // Decodes the next colour into 6 bytes at `item`. Throws EndOfData when
    // the coded bytes run out.
    void read(uint8_t* item) override;

private:
    // The byte `prediction` plus a difference coded with model `i`, mod 256.
    uint8_t add_delta(ArithCursor& coder, uint8_t prediction, int i) {
        return static_cast<uint8_t>(prediction + coder.decode_symbol(*byte_delta_models[i]));
    }

    ArithDecoder& decoder;
    Rgb12Item::Bytes previous_rgb = {};
    std::unique_ptr<SymbolModel> byte_change_model;
    std::array<std::unique_ptr<SymbolModel>, Rgb12Item::kSize> byte_delta_models;  // by item byte
};

}  // namespace tavrine
