#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "decode/arith_decoder.h"
#include "decode/integer_decompressor.h"
#include "decode/item_reader.h"
#include "decode/symbol_model.h"

namespace tavrine {

// Decodes GPS time items of version 2: up to four time sequences are followed
// at once, each with its own last time and reference difference, so that
// interleaved streams of times (several scanners, overlapping flight lines)
// each keep their own prediction.
class GpsTime11DecoderV2 final : public ItemDecoder {
public:
    // `decoder` must outlive this object.
    explicit GpsTime11DecoderV2(ArithDecoder& decoder);

    // Starts a chunk from its raw first time (8 bytes), which becomes
    // sequence 0; reads nothing from the decoder. Must precede the first read.
    bool init(const uint8_t* item) override;
    // Decodes the next time into 8 bytes at `item`. Throws EndOfData when the
    // coded bytes run out, and also when more than kMaxSwitchesPerTime
    // sequence switches precede one time (damaged data).
    void read(uint8_t* item) override;

private:
    void start_new_sequence(ArithCursor& coder);

    ArithDecoder& decoder;
    std::array<uint64_t, 4> sequence_times = {};
    std::array<int32_t, 4> sequence_deltas = {};   // 0: no reference yet
    std::array<int32_t, 4> deviation_counts = {};
    uint32_t current_sequence = 0;  // 0..3, the sequence of the last time produced
    uint32_t newest_sequence = 0;   // 0..3, the sequence started last
    std::unique_ptr<SymbolModel> zero_delta_model;
    std::unique_ptr<SymbolModel> delta_model;
    IntegerDecompressor time_decompressor;
};

}  // namespace tavrine
