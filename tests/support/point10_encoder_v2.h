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

// How often each decision of the version 2 coding was taken (see
// Point10CoverageV1 for why this measures the decoder's paths).
struct Point10CoverageV2 {
    std::array<uint64_t, 6> mask_bits = {};  // index = bit number
    uint64_t mask_zero = 0;
    uint64_t intensity_from_class = 0;  // mask set, intensity bit clear
    std::array<uint64_t, 16> return_classes = {};
    std::array<uint64_t, 8> return_gaps = {};
    std::array<uint64_t, 4> intensity_contexts = {};
    std::array<uint64_t, 2> dx_contexts = {};
    std::array<uint64_t, 22> dy_contexts = {};
    std::array<uint64_t, 20> z_contexts = {};
    std::array<uint64_t, 2> scan_angle_models = {};
    std::array<uint64_t, 33> dx_classes = {};
    // Flags byte, classification byte, user data.
    std::array<uint64_t, 3> byte_models_made = {};
    std::array<uint64_t, 3> byte_models_reused = {};
};

// Codes POINT10 items of version 2; the mirror image of Point10DecoderV2.
// Per chunk: init with the first item (stored raw by the caller), then one
// write per further item between the encoder's start and finish.
class Point10EncoderV2 {
public:
    explicit Point10EncoderV2(ArithEncoder& encoder);

    bool init(const uint8_t* item);
    void write(const uint8_t* item);

    Point10CoverageV2 coverage() const;

private:
    ArithEncoder& encoder;
    Point10Item previous_item;
    std::array<uint16_t, 16> intensity_by_class = {};
    std::array<Median5Tracker, 16> dx_medians;
    std::array<Median5Tracker, 16> dy_medians;
    std::array<int32_t, 8> z_by_gap = {};

    std::unique_ptr<EncoderSymbolModel> change_mask_model;
    IntegerCompressor intensity_compressor;
    std::array<std::unique_ptr<EncoderSymbolModel>, 2> scan_angle_models;
    IntegerCompressor source_id_compressor;
    Point10EncoderByteModels flags_byte_models;
    Point10EncoderByteModels classification_models;
    Point10EncoderByteModels user_data_models;
    IntegerCompressor dx_compressor;
    IntegerCompressor dy_compressor;
    IntegerCompressor z_compressor;
    Point10CoverageV2 coverage_;
};

}  // namespace tavrine
