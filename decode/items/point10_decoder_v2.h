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

// Decodes POINT10 items of version 2. Predictions are kept per return class
// (first of many, last of two, single, ...): x and y from a running median of
// the class's differences, intensity from the class's last intensity, z from
// the last z of the same return gap.
class Point10DecoderV2 final : public ItemDecoder {
public:
    // `decoder` must outlive this object.
    explicit Point10DecoderV2(ArithDecoder& decoder);

    // Starts a chunk from its raw first item (20 bytes); reads nothing from
    // the decoder. Must precede the first read.
    bool init(const uint8_t* item) override;
    // Decodes the next item into 20 bytes at `item`. Throws EndOfData when
    // the coded bytes run out.
    void read(uint8_t* item) override;

private:
    ArithDecoder& decoder;
    Point10Item previous_item;
    std::array<uint16_t, 16> intensity_by_class = {};
    std::array<Median5Tracker, 16> dx_medians;
    std::array<Median5Tracker, 16> dy_medians;
    std::array<int32_t, 8> z_by_gap = {};

    std::unique_ptr<SymbolModel> change_mask_model;
    IntegerDecompressor intensity_decompressor;
    std::array<std::unique_ptr<SymbolModel>, 2> scan_angle_models;  // by scan_direction_flag
    IntegerDecompressor source_id_decompressor;
    Point10ByteModels flags_byte_models;
    Point10ByteModels classification_models;
    Point10ByteModels user_data_models;
    IntegerDecompressor dx_decompressor;
    IntegerDecompressor dy_decompressor;
    IntegerDecompressor z_decompressor;
};

}  // namespace tavrine
