#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "decode/items/point10_shared.h"
#include "tests/support/arith_encoder.h"
#include "tests/support/encoder_symbol_model.h"
#include "tests/support/integer_compressor.h"
#include "tests/support/point10_encoder_shared.h"

namespace tavrine {

// How often each decision of the version 1 coding was taken; the decoder
// must take the same decision to decode the item back, so a round trip that
// decodes exactly has driven the decoder through every counted path.
struct Point10CoverageV1 {
    std::array<uint64_t, 6> mask_bits = {};  // index = bit number
    uint64_t mask_zero = 0;
    std::array<uint64_t, 20> dy_contexts = {};
    std::array<uint64_t, 20> z_contexts = {};
    std::array<uint64_t, 2> scan_angle_contexts = {};
    std::array<uint64_t, 33> dx_classes = {};  // class of the x correction
    // Flags byte, classification byte, user data.
    std::array<uint64_t, 3> byte_models_made = {};
    std::array<uint64_t, 3> byte_models_reused = {};
};

// Codes POINT10 items of version 1; the mirror image of Point10DecoderV1.
// Per chunk: init with the first item (stored raw by the caller), then one
// write per further item between the encoder's start and finish.
class Point10EncoderV1 {
public:
    explicit Point10EncoderV1(ArithEncoder& encoder);

    bool init(const uint8_t* item);
    void write(const uint8_t* item);

    Point10CoverageV1 coverage() const;

private:
    ArithEncoder& encoder;
    Point10Item previous_item;
    std::array<int32_t, 3> recent_dx = {};
    std::array<int32_t, 3> recent_dy = {};
    uint32_t recent_pos = 0;

    IntegerCompressor dx_compressor;
    IntegerCompressor dy_compressor;
    IntegerCompressor z_compressor;
    IntegerCompressor intensity_compressor;
    IntegerCompressor scan_angle_compressor;
    IntegerCompressor source_id_compressor;
    std::unique_ptr<EncoderSymbolModel> change_mask_model;
    Point10EncoderByteModels flags_byte_models;
    Point10EncoderByteModels classification_models;
    Point10EncoderByteModels user_data_models;
    Point10CoverageV1 coverage_;
};

}  // namespace tavrine
