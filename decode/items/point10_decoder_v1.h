#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "decode/arith_decoder.h"
#include "decode/integer_decompressor.h"
#include "decode/item_reader.h"
#include "decode/items/point10_shared.h"
#include "decode/symbol_model.h"

namespace tavrine {

// Decodes POINT10 items of version 1: x and y from the median of the last
// three differences, z from the previous z, and the other fields only where
// the change mask says they changed.
class Point10DecoderV1 final : public ItemDecoder {
public:
    // `decoder` must outlive this object.
    explicit Point10DecoderV1(ArithDecoder& decoder);

    // Starts a chunk from its raw first item (20 bytes); reads nothing from
    // the decoder. Must precede the first read.
    bool init(const uint8_t* item) override;
    // Decodes the next item into 20 bytes at `item`. Throws EndOfData when
    // the coded bytes run out.
    void read(uint8_t* item) override;

private:
    ArithDecoder& decoder;
    Point10Item previous_item;
    std::array<int32_t, 3> recent_dx = {};
    std::array<int32_t, 3> recent_dy = {};
    uint32_t recent_pos = 0;  // 0..2, the slot written next

    IntegerDecompressor dx_decompressor;
    IntegerDecompressor dy_decompressor;
    IntegerDecompressor z_decompressor;
    IntegerDecompressor intensity_decompressor;
    IntegerDecompressor scan_angle_decompressor;
    IntegerDecompressor source_id_decompressor;
    std::unique_ptr<SymbolModel> change_mask_model;
    Point10ByteModels flags_byte_models;
    Point10ByteModels classification_models;
    Point10ByteModels user_data_models;
};

}  // namespace tavrine
