#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "decode/arith_decoder.h"
#include "decode/integer_decompressor.h"
#include "decode/item_reader.h"
#include "decode/items/wave_packet13_shared.h"
#include "decode/symbol_model.h"

namespace tavrine {

// Decodes waveform items of version 1: the descriptor index as a symbol, the
// waveform offset as one of four cases, every other field as a correction to
// its previous value.
class WavePacket13DecoderV1 final : public ItemDecoder {
public:
    // `decoder` must outlive this object.
    explicit WavePacket13DecoderV1(ArithDecoder& decoder);

    // Starts a chunk from its raw first item (29 bytes); reads nothing from
    // the decoder. Must precede the first read.
    bool init(const uint8_t* item) override;
    // Decodes the next item into 29 bytes at `item`. Throws EndOfData when
    // the coded bytes run out.
    void read(uint8_t* item) override;

private:
    ArithDecoder& decoder;
    WavePacket13Item previous_packet;  // its descriptor index is never used
    int32_t previous_offset_delta = 0;  // changes only with an offset difference
    uint32_t previous_offset_case = 0;  // 0..3
    std::unique_ptr<SymbolModel> index_model;
    std::array<std::unique_ptr<SymbolModel>, wave_packet13::kOffsetCases> offset_case_models;  // by previous case
    IntegerDecompressor offset_delta_decompressor;
    IntegerDecompressor packet_size_decompressor;
    IntegerDecompressor location_decompressor;
    IntegerDecompressor xyz_t_decompressor;  // contexts 0, 1, 2 for X(t), Y(t), Z(t)
};

}  // namespace tavrine
