/*
 * Rebuilds 64-bit times from the previous time and one reference difference. While that difference
 * is 0 a small three-way model is used; once it is nonzero, a larger model says which multiple of
 * it predicts the next step. Both models and the corrections draw on one coded stream, so the
 * calls must keep their order.
 */
#include "decode/items/gps_time11_decoder_v1.h"

#include "decode/items/gps_time11_shared.h"

namespace tavrine {

using namespace gps_time11_v1;

GpsTime11DecoderV1::GpsTime11DecoderV1(ArithDecoder& decoder)
    : decoder(decoder),
      zero_delta_model(decoder.new_symbol_model(kZeroDeltaSymbols)),
      delta_model(decoder.new_symbol_model(kDeltaSymbols)),
      time_decompressor(decoder, 32, kContexts) {}

bool GpsTime11DecoderV1::init(const uint8_t* item) {
    previous_delta = 0;
    deviation_count = 0;
    bool ok = decoder.reset_symbol_model(*zero_delta_model);
    ok = decoder.reset_symbol_model(*delta_model) && ok;
    ok = time_decompressor.init_decoding() && ok;
    previous_time = GpsTime11Item::load(item);
    return ok;
}

void GpsTime11DecoderV1::read(uint8_t* item) {
    if (previous_delta == 0) {
        const uint32_t s = decoder.decode_symbol(*zero_delta_model);
        if (s == kZeroFirstDelta) {
            const int32_t d = time_decompressor.decompress(0, kFirstDeltaContext);
            previous_delta = d;
            previous_time = add_time_delta(previous_time, d);
        } else if (s == kZeroRawTime) {
            // The reference stays 0 after a raw time, so the next read uses the small model again.
            previous_time = decoder.read_raw_u64();
        }
    } else {
        const uint32_t s = decoder.decode_symbol(*delta_model);
        if (s == kQuarterDelta) {
            // Division truncates toward zero, so a reference of -10 predicts -2.
            const int32_t d = time_decompressor.decompress(previous_delta / 4, kQuarterDeltaContext);
            // A small step counts as a deviation; the fourth in a row becomes the reference.
            apply_deviation_rule(deviation_count, previous_delta, d);
            previous_time = add_time_delta(previous_time, d);
        } else if (s == kNewDelta) {
            const int32_t d = time_decompressor.decompress(previous_delta, kNewDeltaContext);
            previous_delta = d;
            deviation_count = 0;
            previous_time = add_time_delta(previous_time, d);
        } else if (s < kLargestMultiple) {
            // With a reference of 1000, symbol 3 predicts 3000. If 2980 is decoded, the time
            // advances by 2980, while the reference and the deviation count stay as they are.
            const int32_t prediction = multiply_delta(static_cast<int32_t>(s), previous_delta);
            const int32_t d = time_decompressor.decompress(prediction, multiple_context(s));
            previous_time = add_time_delta(previous_time, d);
        } else if (s == kLargestMultiple) {
            const int32_t prediction = multiply_delta(static_cast<int32_t>(s), previous_delta);
            const int32_t d = time_decompressor.decompress(prediction, multiple_context(s));
            apply_deviation_rule(deviation_count, previous_delta, d);
            previous_time = add_time_delta(previous_time, d);
        } else if (s == kRawTime) {
            // A jump in time keeps the old reference for the steps after it.
            previous_time = decoder.read_raw_u64();
        }
        // kUnchanged: the time repeats.
    }
    GpsTime11Item::store(item, previous_time);
}

}  // namespace tavrine
