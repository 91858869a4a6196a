#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "tests/support/arith_encoder.h"
#include "tests/support/encoder_symbol_model.h"
#include "tests/support/integer_compressor.h"

namespace tavrine {

// How often each symbol of the version 1 coding was written: each symbol is
// one path of the decoder, so a test that reaches every symbol class here
// reaches every branch there.
struct GpsTime11CoverageV1 {
    std::array<uint64_t, 3> zero_delta_symbols = {};
    std::array<uint64_t, 512> delta_symbols = {};
    uint64_t reference_replaced = 0;  // by four deviations in a row
};

// Codes GPS time items of version 1; the mirror image of GpsTime11DecoderV1.
// Per chunk: init with the first item (stored raw by the caller), then one
// write per further item between the encoder's start and finish.
class GpsTime11EncoderV1 {
public:
    explicit GpsTime11EncoderV1(ArithEncoder& encoder);

    bool init(const uint8_t* item);
    void write(const uint8_t* item);

    const GpsTime11CoverageV1& coverage() const { return coverage_; }

private:
    void add_and_deviate(int32_t d);

    ArithEncoder& encoder;
    uint64_t previous_time = 0;
    int32_t previous_delta = 0;
    int32_t deviation_count = 0;
    std::unique_ptr<EncoderSymbolModel> zero_delta_model;
    std::unique_ptr<EncoderSymbolModel> delta_model;
    IntegerCompressor time_compressor;
    GpsTime11CoverageV1 coverage_;
};

}  // namespace tavrine
