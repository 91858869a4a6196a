/*
 * Codes times that may come from up to four interleaved sequences, each with its own last time,
 * reference difference and deviation count. write picks the nearest started sequence, write_to
 * codes the switches that lead there, and encode_in_current codes the time against that sequence;
 * a time too far from it goes to start_new_sequence instead. Every symbol comes from the model
 * that fits the current sequence's reference, zero or not, so current_sequence must move in step
 * with the symbols written. init must come first in each chunk.
 */
#include "tests/support/gps_time11_encoder_v2.h"

#include <algorithm>

#include "decode/items/gps_time11_shared.h"
#include "tests/support/gps_time11_encoder_shared.h"

namespace tavrine {

using namespace gps_time11_v2;

namespace {

uint64_t distance(uint64_t a, uint64_t b) { return a > b ? a - b : b - a; }

}  // namespace

GpsTime11EncoderV2::GpsTime11EncoderV2(ArithEncoder& encoder)
    : encoder(encoder),
      zero_delta_model(encoder.new_symbol_model(kZeroDeltaSymbols)),
      delta_model(encoder.new_symbol_model(kDeltaSymbols)),
      time_compressor(encoder, 32, kContexts) {}

bool GpsTime11EncoderV2::init(const uint8_t* item) {
    current_sequence = 0;
    newest_sequence = 0;
    sequence_deltas = {};
    deviation_counts = {};
    // Only slot 0 has a real time; the zeros in the other slots must not attract items in write.
    sequence_used = {true, false, false, false};
    bool ok = encoder.reset_symbol_model(*zero_delta_model);
    ok = encoder.reset_symbol_model(*delta_model) && ok;
    ok = time_compressor.init_encoding() && ok;
    sequence_times = {GpsTime11Item::load(item), 0, 0, 0};
    return ok;
}

void GpsTime11EncoderV2::write(const uint8_t* item) {
    const uint64_t time = GpsTime11Item::load(item);
    // The nearest started sequence, the current one on a tie.
    uint32_t best = current_sequence;
    for (uint32_t j = 0; j < kSequences; ++j) {
        // The strict comparison keeps best on equal distances, which saves a switch.
        if (sequence_used[j] && distance(sequence_times[j], time) < distance(sequence_times[best], time)) {
            best = j;
        }
    }
    int32_t d;
    if (!gps_time_small_difference(sequence_times[best], time, d)) {
        // No switch comes first: the new sequence is announced from the current one, whichever was
        // nearest.
        start_new_sequence(time);
        return;
    }
    write_to(time, best);
}

void GpsTime11EncoderV2::write_to(uint64_t time, uint32_t target, bool detour) {
    uint64_t switches = 0;
    // A detour from sequence 1 visits 2, 3 and 0, and the switch below returns to 1: four switches
    // in a row for one item.
    if (detour && target == current_sequence) {
        for (int i = 0; i < 3; ++i) {
            encode_switch((current_sequence + 1) & 3);
            ++switches;
        }
    }
    if (target != current_sequence) {
        encode_switch(target);
        ++switches;
    }
    coverage_.longest_switch_run = std::max(coverage_.longest_switch_run, switches);
    int32_t d;
    // write has already checked the sequence it picks; this covers a target chosen in another way.
    if (!gps_time_small_difference(sequence_times[current_sequence], time, d)) {
        start_new_sequence(time);
        return;
    }
    encode_in_current(time);
}

void GpsTime11EncoderV2::encode_switch(uint32_t to) {
    // Counts forward around the four slots: from 3 to 1 is step 2, written as symbol 4 or 514.
    const uint32_t step = (to - current_sequence) & 3;  // 1..3
    // The sequence being left decides the model, so this must come before current_sequence
    // changes.
    if (sequence_deltas[current_sequence] == 0) {
        ++coverage_.zero_delta_symbols[2 + step];
        encoder.encode_symbol(*zero_delta_model, 2 + step);
    } else {
        ++coverage_.delta_symbols[512 + step];
        encoder.encode_symbol(*delta_model, 512 + step);
    }
    current_sequence = to;
}

void GpsTime11EncoderV2::start_new_sequence(uint64_t time) {
    if (sequence_deltas[current_sequence] == 0) {
        ++coverage_.zero_delta_symbols[kZeroNewSequence];
        encoder.encode_symbol(*zero_delta_model, kZeroNewSequence);
    } else {
        ++coverage_.delta_symbols[kNewSequence];
        encoder.encode_symbol(*delta_model, kNewSequence);
    }
    // Slots are reused in turn, counting from the newest and not the current one: after 3 comes 0,
    // whose old state is lost.
    newest_sequence = (newest_sequence + 1) & 3;
    if (sequence_used[newest_sequence]) ++coverage_.sequences_overwritten;
    // The new slot may be the current one, so its old time must serve as the prediction before it
    // is overwritten below.
    time_compressor.compress(upper_half(sequence_times[current_sequence]), upper_half(time),
                             kNewSequenceContext);
    encoder.write_raw_u32(static_cast<uint32_t>(time));
    sequence_times[newest_sequence] = time;
    sequence_used[newest_sequence] = true;
    current_sequence = newest_sequence;
    // A reference of 0 sends the next item of this sequence through the small model.
    sequence_deltas[current_sequence] = 0;
    deviation_counts[current_sequence] = 0;
}

void GpsTime11EncoderV2::encode_in_current(uint64_t time) {
    const uint32_t k = current_sequence;
    uint64_t& previous = sequence_times[k];
    int32_t& delta = sequence_deltas[k];
    int32_t d = 0;
    // The result can be ignored, because write_to has already made sure that the difference fits.
    gps_time_small_difference(previous, time, d);

    if (delta == 0) {
        const uint32_t s = d == 0 ? kZeroUnchanged : kZeroFirstDelta;
        ++coverage_.zero_delta_symbols[s];
        encoder.encode_symbol(*zero_delta_model, s);
        if (s == kZeroFirstDelta) {
            time_compressor.compress(0, d, kFirstDeltaContext);
            delta = d;
            deviation_counts[k] = 0;
        }
        previous = time;
        return;
    }

    uint32_t s;
    if (d == 0) {
        s = kUnchanged;
    } else {
        // With a reference of 100, d = 290 gives 3 and d = 40 gives 0, so the latter becomes
        // kSmallDelta.
        const int64_t m = gps_time_nearest_multiple(d, delta);
        if (m == 0) {
            s = kSmallDelta;
        } else if (m >= static_cast<int64_t>(kLargestMultiple)) {
            s = kLargestMultiple;
        } else if (m > 0) {
            s = static_cast<uint32_t>(m);
        } else if (m <= -10) {
            s = kLargestNegative;
        } else {
            // Maps -1 to -9 onto 501 to 509: d = -290 against 100 gives -3, so symbol 503.
            s = static_cast<uint32_t>(500 - m);
        }
    }
    ++coverage_.delta_symbols[s];
    encoder.encode_symbol(*delta_model, s);
    // The time equals previous already, and the deviation count stays as it is.
    if (s == kUnchanged) return;

    // Called only after compress, as the rule may replace delta, from which the prediction is
    // made.
    const auto deviate = [&] {
        if (deviation_counts[k] == 3) ++coverage_.reference_replaced;
        apply_deviation_rule(deviation_counts[k], delta, d);
    };
    if (s == kSmallDelta) {
        time_compressor.compress(0, d, kSmallDeltaContext);
        deviate();
    } else if (s == kSameDelta) {
        time_compressor.compress(delta, d, kSameDeltaContext);
        // A difference close to the reference ends a run of deviations; the other multiples short
        // of both extremes leave the count alone.
        deviation_counts[k] = 0;
    } else {
        uint32_t context;
        if (s < 10) {
            context = kSmallMultipleContext;
        } else if (s < kLargestMultiple) {
            context = kMultipleContext;
        } else if (s == kLargestMultiple) {
            context = kLargestMultipleContext;
        } else if (s < kLargestNegative) {
            context = kNegativeContext;
        } else {
            context = kLargestNegativeContext;
        }
        time_compressor.compress(multiply_delta(multiplier(s), delta), d, context);
        if (s == kLargestMultiple || s == kLargestNegative) deviate();
    }
    previous = time;
}

}  // namespace tavrine
