#include "decode/items/gps_time11_decoder_v2.h"

#include "decode/items/gps_time11_shared.h"
#include "las/byte_stream_in.h"

namespace tavrine {

using namespace gps_time11_v2;

GpsTime11DecoderV2::GpsTime11DecoderV2(ArithDecoder& decoder)
    : decoder(decoder),
      zero_delta_model(decoder.new_symbol_model(kZeroDeltaSymbols)),
      delta_model(decoder.new_symbol_model(kDeltaSymbols)),
      time_decompressor(decoder, 32, kContexts) {}

bool GpsTime11DecoderV2::init(const uint8_t* item) {
    current_sequence = 0;
    newest_sequence = 0;
    sequence_deltas = {};
    deviation_counts = {};
    bool ok = decoder.reset_symbol_model(*zero_delta_model);
    ok = decoder.reset_symbol_model(*delta_model) && ok;
    ok = time_decompressor.init_decoding() && ok;
    sequence_times = {GpsTime11Item::load(item), 0, 0, 0};
    return ok;
}

// The ring of four: a new sequence overwrites the slot after the newest. Its
// upper 32 bits are predicted from the current sequence (times of merged
// streams are usually close); the lower 32 bits come raw.
// Inline, so that the cursor's address never escapes the read.
[[gnu::always_inline]] inline void GpsTime11DecoderV2::start_new_sequence(ArithCursor& coder) {
    newest_sequence = (newest_sequence + 1) & 3;
    const int32_t upper = time_decompressor.decompress(
        coder, upper_half(sequence_times[current_sequence]), kNewSequenceContext);
    const uint64_t lower = coder.read_raw_u32();
    sequence_times[newest_sequence] = (static_cast<uint64_t>(static_cast<uint32_t>(upper)) << 32) | lower;
    current_sequence = newest_sequence;
    sequence_deltas[current_sequence] = 0;
    deviation_counts[current_sequence] = 0;
}

// On one cursor for the whole item: see ArithCursor. An item that throws
// EndOfData ends the chunk's decoding, so its cursor is not given back.
void GpsTime11DecoderV2::read(uint8_t* item) {
    // A switch symbol names another sequence and the time follows, coded
    // against that sequence; switches may repeat, up to a bound past which
    // the data is damaged and is treated as ending here.
    uint32_t switches = 0;
    ArithCursor coder = decoder.cursor();
    for (;;) {
        const uint32_t k = current_sequence;
        uint64_t& time = sequence_times[k];
        int32_t& delta = sequence_deltas[k];
        if (delta == 0) {
            const uint32_t s = coder.decode_symbol(*zero_delta_model);
            if (s >= kZeroSwitchFirst) {
                if (++switches > kMaxSwitchesPerTime) [[unlikely]] throw EndOfData{};
                current_sequence = (k + s - 2) & 3;
                continue;
            }
            if (s == kZeroFirstDelta) {
                const int32_t d = time_decompressor.decompress(coder, 0, kFirstDeltaContext);
                delta = d;
                time = add_time_delta(time, d);
                deviation_counts[k] = 0;
            } else if (s == kZeroNewSequence) {
                start_new_sequence(coder);
            }
            // kZeroUnchanged: the time repeats.
            break;
        }

        const uint32_t s = coder.decode_symbol(*delta_model);
        if (s >= kSwitchFirst) {
            if (++switches > kMaxSwitchesPerTime) [[unlikely]] throw EndOfData{};
            current_sequence = (k + s - 512) & 3;
            continue;
        }
        if (s == kSmallDelta) {
            const int32_t d = time_decompressor.decompress(coder, 0, kSmallDeltaContext);
            apply_deviation_rule(deviation_counts[k], delta, d);
            time = add_time_delta(time, d);
        } else if (s == kSameDelta) {
            const int32_t d = time_decompressor.decompress(coder, delta, kSameDeltaContext);
            time = add_time_delta(time, d);
            deviation_counts[k] = 0;
        } else if (s <= kLargestNegative) {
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
            const int32_t d = time_decompressor.decompress(coder, multiply_delta(multiplier(s), delta), context);
            // The extreme multiples are where a reference that has drifted
            // shows: repeated use there replaces it.
            if (s == kLargestMultiple || s == kLargestNegative) {
                apply_deviation_rule(deviation_counts[k], delta, d);
            }
            time = add_time_delta(time, d);
        } else if (s == kNewSequence) {
            start_new_sequence(coder);
        }
        // kUnchanged: the time repeats.
        break;
    }
    decoder.commit(coder);
    GpsTime11Item::store(item, sequence_times[current_sequence]);
}

}  // namespace tavrine
