/*
 * Codes each time by its difference from the previous time, measured against a reference
 * difference, previous_delta. While the reference is 0, a small model chooses between unchanged,
 * first difference and raw time; after that a larger model codes the rounded multiple of the
 * reference, and the compressor codes d against a prediction made from it. init must run before
 * the first write of a chunk, since it resets the models and this state.
 */
#include "tests/support/gps_time11_encoder_v1.h"

#include "decode/items/gps_time11_shared.h"
#include "tests/support/gps_time11_encoder_shared.h"

namespace tavrine {

using namespace gps_time11_v1;

GpsTime11EncoderV1::GpsTime11EncoderV1(ArithEncoder& encoder)
    : encoder(encoder),
      zero_delta_model(encoder.new_symbol_model(kZeroDeltaSymbols)),
      delta_model(encoder.new_symbol_model(kDeltaSymbols)),
      time_compressor(encoder, 32, kContexts) {}

bool GpsTime11EncoderV1::init(const uint8_t* item) {
    previous_delta = 0;
    deviation_count = 0;
    bool ok = encoder.reset_symbol_model(*zero_delta_model);
    ok = encoder.reset_symbol_model(*delta_model) && ok;
    ok = time_compressor.init_encoding() && ok;
    previous_time = GpsTime11Item::load(item);
    return ok;
}

void GpsTime11EncoderV1::add_and_deviate(int32_t d) {
    const int32_t count_before = deviation_count;
    apply_deviation_rule(deviation_count, previous_delta, d);
    // The count is taken before the rule runs, as the rule may change it; a fourth deviation is
    // the one that replaces the reference.
    if (count_before == 3) ++coverage_.reference_replaced;
    previous_time = add_time_delta(previous_time, d);
}

void GpsTime11EncoderV1::write(const uint8_t* item) {
    const uint64_t time = GpsTime11Item::load(item);
    int32_t d = 0;
    const bool fits = gps_time_small_difference(previous_time, time, d);

    if (previous_delta == 0) {
        uint32_t s;
        if (time == previous_time) {
            s = kZeroUnchanged;
        } else if (fits) {
            s = kZeroFirstDelta;
        } else {
            s = kZeroRawTime;
        }
        ++coverage_.zero_delta_symbols[s];
        encoder.encode_symbol(*zero_delta_model, s);
        if (s == kZeroFirstDelta) {
            time_compressor.compress(0, d, kFirstDeltaContext);
            // d is not 0 here, so later items take the larger model.
            previous_delta = d;
            previous_time = time;
        } else if (s == kZeroRawTime) {
            // The reference stays 0, so the next item uses the small model again.
            encoder.write_raw_u64(time);
            previous_time = time;
        }
        return;
    }

    uint32_t s;
    if (time == previous_time) {
        s = kUnchanged;
    } else if (!fits) {
        s = kRawTime;
    } else {
        // With a reference of 100, d = 290 gives 3, while d = 40 gives 0 and d = -290 gives -3,
        // which both end in kQuarterDelta.
        const int64_t m = gps_time_nearest_multiple(d, previous_delta);
        if (m <= 0) {
            s = kQuarterDelta;
        } else if (m >= kLargestMultiple) {
            s = kLargestMultiple;
        } else {
            s = static_cast<uint32_t>(m);
        }
    }
    ++coverage_.delta_symbols[s];
    encoder.encode_symbol(*delta_model, s);

    if (s == kQuarterDelta) {
        time_compressor.compress(previous_delta / 4, d, kQuarterDeltaContext);
        // Runs after compress, because the prediction must come from the reference as it was
        // before the rule.
        add_and_deviate(d);
    } else if (s == kNewDelta) {
        time_compressor.compress(previous_delta, d, kNewDeltaContext);
        previous_delta = d;
        deviation_count = 0;
        previous_time = time;
    } else if (s <= kLargestMultiple) {
        const int32_t prediction = multiply_delta(static_cast<int32_t>(s), previous_delta);
        time_compressor.compress(prediction, d, multiple_context(s));
        if (s == kLargestMultiple) {
            add_and_deviate(d);
        } else {
            // Smaller multiples leave both the reference and the deviation count as they are.
            previous_time = time;
        }
    } else if (s == kRawTime) {
        encoder.write_raw_u64(time);
        previous_time = time;
    }
}

}  // namespace tavrine
