#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "decode/items/wave_packet13_shared.h"
#include "tests/support/arith_encoder.h"
#include "tests/support/encoder_symbol_model.h"
#include "tests/support/integer_compressor.h"

namespace tavrine {

// Codes waveform items of version 1; the mirror image of
// WavePacket13DecoderV1. Per chunk: init with the first item (stored raw by
// the caller), then one write per further item between the encoder's start
// and finish. The offset takes the first case that reproduces it: the same,
// right after the previous packet, a 32-bit difference, or raw.
class WavePacket13EncoderV1 {
public:
    explicit WavePacket13EncoderV1(ArithEncoder& encoder);

    bool init(const uint8_t* item);
    void write(const uint8_t* item);

    // How often each offset case was written.
    const std::array<uint64_t, 4>& offset_cases() const { return offset_cases_; }

private:
    ArithEncoder& encoder;
    WavePacket13Item previous_packet;
    int32_t previous_offset_delta = 0;
    uint32_t previous_offset_case = 0;
    std::unique_ptr<EncoderSymbolModel> index_model;
    std::array<std::unique_ptr<EncoderSymbolModel>, 4> offset_case_models;
    IntegerCompressor offset_delta_compressor;
    IntegerCompressor packet_size_compressor;
    IntegerCompressor location_compressor;
    IntegerCompressor xyz_t_compressor;
    std::array<uint64_t, 4> offset_cases_ = {};
};

}  // namespace tavrine
