#pragma once

#include <cstdint>

namespace tavrine {

// The GPS time item: the 8 bytes of an IEEE double, little-endian. The coder
// never looks at the double: it predicts and corrects the 64-bit pattern as an
// integer, so every time, NaNs included, comes back bit for bit.
struct GpsTime11Item {
    static constexpr int kSize = 8;

    static uint64_t load(const uint8_t* bytes) {
        uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = (v << 8) | bytes[i];
        return v;
    }
    static void store(uint8_t* bytes, uint64_t time) {
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(time >> (8 * i));
    }
};

// Symbols and contexts of version 1. With a reference difference D, a time is
// coded as one of: a correction to D / 4 (a small step), a correction to D
// that replaces D, a correction to s * D for a gap of s pulses, the 64 raw
// bits, or no change.
namespace gps_time11_v1 {
inline constexpr uint32_t kZeroDeltaSymbols = 3;
inline constexpr uint32_t kDeltaSymbols = 512;
inline constexpr uint32_t kContexts = 6;
// zero_delta_model
inline constexpr uint32_t kZeroUnchanged = 0;
inline constexpr uint32_t kZeroFirstDelta = 1;
inline constexpr uint32_t kZeroRawTime = 2;
// delta_model
inline constexpr uint32_t kQuarterDelta = 0;
inline constexpr uint32_t kNewDelta = 1;
inline constexpr uint32_t kLargestMultiple = 509;  // also runs the deviation rule
inline constexpr uint32_t kRawTime = 510;
inline constexpr uint32_t kUnchanged = 511;

// Contexts of the corrections, by symbol.
inline constexpr uint32_t kFirstDeltaContext = 0;
inline constexpr uint32_t kNewDeltaContext = 1;
inline constexpr uint32_t kQuarterDeltaContext = 2;
inline uint32_t multiple_context(uint32_t s) { return s < 10 ? 3 : (s < 50 ? 4 : 5); }
}  // namespace gps_time11_v1

// Symbols and contexts of version 2, which keeps four interleaved time
// sequences (several scanners or flight lines merged into one stream) and
// codes switches between them. Multiples run both ways: 2..500 forward,
// 501..510 for -1 .. -10 times D.
namespace gps_time11_v2 {
inline constexpr uint32_t kSequences = 4;
inline constexpr uint32_t kZeroDeltaSymbols = 6;
inline constexpr uint32_t kDeltaSymbols = 516;
inline constexpr uint32_t kContexts = 9;
// zero_delta_model
inline constexpr uint32_t kZeroUnchanged = 0;
inline constexpr uint32_t kZeroFirstDelta = 1;
inline constexpr uint32_t kZeroNewSequence = 2;
inline constexpr uint32_t kZeroSwitchFirst = 3;  // 3..5: 1..3 sequences on
// delta_model
inline constexpr uint32_t kSmallDelta = 0;
inline constexpr uint32_t kSameDelta = 1;
inline constexpr uint32_t kLargestMultiple = 500;
inline constexpr uint32_t kLargestNegative = 510;  // -10 * D
inline constexpr uint32_t kUnchanged = 511;
inline constexpr uint32_t kNewSequence = 512;
inline constexpr uint32_t kSwitchFirst = 513;  // 513..515: 1..3 sequences on

// Any sequence is at most three switches away, so a coder never needs more;
// far beyond that, a run of switches can only be damaged data. Such data
// decodes the last symbol (a switch) again and again while the model learns
// to expect it, consuming a byte only every ~36,000 decodes: without a bound
// a few damaged kilobytes keep a read busy for hours.
inline constexpr uint32_t kMaxSwitchesPerTime = 64;

inline constexpr uint32_t kFirstDeltaContext = 0;
inline constexpr uint32_t kSameDeltaContext = 1;
inline constexpr uint32_t kSmallMultipleContext = 2;  // 2..9
inline constexpr uint32_t kMultipleContext = 3;       // 10..499
inline constexpr uint32_t kLargestMultipleContext = 4;
inline constexpr uint32_t kNegativeContext = 5;       // 501..509
inline constexpr uint32_t kLargestNegativeContext = 6;
inline constexpr uint32_t kSmallDeltaContext = 7;
inline constexpr uint32_t kNewSequenceContext = 8;

// The multiplier of D that symbol s (2..510) predicts with.
inline int32_t multiplier(uint32_t s) {
    return s <= kLargestMultiple ? static_cast<int32_t>(s) : 500 - static_cast<int32_t>(s);
}
}  // namespace gps_time11_v2

// Time arithmetic: differences are signed 32-bit, times 64-bit, and both
// wrap around instead of overflowing.
inline uint64_t add_time_delta(uint64_t time, int32_t d) {
    return time + static_cast<uint64_t>(static_cast<int64_t>(d));
}
inline int32_t multiply_delta(int32_t factor, int32_t delta) {
    return static_cast<int32_t>(static_cast<uint32_t>(factor) * static_cast<uint32_t>(delta));
}
inline int32_t upper_half(uint64_t time) {
    return static_cast<int32_t>(static_cast<uint32_t>(time >> 32));
}

// A difference that keeps deviating from the reference takes its place: the
// fourth deviation in a row (counted by `count`) makes `d` the new reference.
inline void apply_deviation_rule(int32_t& count, int32_t& reference, int32_t d) {
    ++count;
    if (count > 3) {
        reference = d;
        count = 0;
    }
}

}  // namespace tavrine
