#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "tests/support/arith_encoder.h"
#include "tests/support/encoder_symbol_model.h"
#include "tests/support/integer_compressor.h"

namespace tavrine {

// How often each symbol of the version 2 coding was written (each one a path
// of the decoder), and how the sequence ring was used.
struct GpsTime11CoverageV2 {
    std::array<uint64_t, 6> zero_delta_symbols = {};
    std::array<uint64_t, 516> delta_symbols = {};
    uint64_t reference_replaced = 0;    // by four deviations in a row
    uint64_t sequences_overwritten = 0; // new sequences that took a used slot
    uint64_t longest_switch_run = 0;    // switch symbols before one time
};

// Codes GPS time items of version 2; the mirror image of GpsTime11DecoderV2.
// Per chunk: init with the first item (stored raw by the caller), then one
// write per further item between the encoder's start and finish.
//
// Each time goes to the sequence it is nearest to; a time further than 2^31
// from all four starts a new one.
class GpsTime11EncoderV2 {
public:
    explicit GpsTime11EncoderV2(ArithEncoder& encoder);

    bool init(const uint8_t* item);
    void write(const uint8_t* item);

    // Codes `time` into sequence `target`, after the switches that take the
    // current sequence there (0 to 3; 0 when target is the current one). For
    // tests that need switch runs the nearest-sequence rule never makes: a
    // target that is the current sequence with `detour` set goes round the
    // whole ring first (three switches of one step, then one more).
    void write_to(uint64_t time, uint32_t target, bool detour = false);

    const GpsTime11CoverageV2& coverage() const { return coverage_; }

private:
    void encode_switch(uint32_t to);
    void start_new_sequence(uint64_t time);
    void encode_in_current(uint64_t time);

    ArithEncoder& encoder;
    std::array<uint64_t, 4> sequence_times = {};
    std::array<int32_t, 4> sequence_deltas = {};
    std::array<int32_t, 4> deviation_counts = {};
    std::array<bool, 4> sequence_used = {};
    uint32_t current_sequence = 0;
    uint32_t newest_sequence = 0;
    std::unique_ptr<EncoderSymbolModel> zero_delta_model;
    std::unique_ptr<EncoderSymbolModel> delta_model;
    IntegerCompressor time_compressor;
    GpsTime11CoverageV2 coverage_;
};

}  // namespace tavrine
