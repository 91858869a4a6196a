#pragma once

#include <cstdint>
#include <memory>

#include "decode/arith_decoder.h"
#include "decode/integer_decompressor.h"
#include "decode/item_reader.h"
#include "decode/symbol_model.h"

namespace tavrine {

// Decodes GPS time items of version 1: each time is coded against the last
// one through a single reference difference.
class GpsTime11DecoderV1 final : public ItemDecoder {
public:
    // `decoder` must outlive this object.
    explicit GpsTime11DecoderV1(ArithDecoder& decoder);

    // Starts a chunk from its raw first time (8 bytes); reads nothing from
    // the decoder. Must precede the first read.
    bool init(const uint8_t* item) override;
    // Decodes the next time into 8 bytes at `item`. Throws EndOfData when the
    // coded bytes run out.
    void read(uint8_t* item) override;

private:
    ArithDecoder& decoder;
    uint64_t previous_time = 0;
    int32_t previous_delta = 0;   // 0: no reference yet, zero_delta_model codes
    int32_t deviation_count = 0;  // deviations from previous_delta in a row
    std::unique_ptr<SymbolModel> zero_delta_model;
    std::unique_ptr<SymbolModel> delta_model;
    IntegerDecompressor time_decompressor;
};

}  // namespace tavrine
