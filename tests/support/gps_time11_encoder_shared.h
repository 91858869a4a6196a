#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrine {

// The difference of two times, if it fits a signed 32-bit value.
inline bool gps_time_small_difference(uint64_t from, uint64_t to, int32_t& d) {
    const auto diff = static_cast<int64_t>(to - from);
    if (diff < INT32_MIN || diff > INT32_MAX) return false;
    d = static_cast<int32_t>(diff);
    return true;
}

// d / reference rounded to the nearest integer; reference is not 0.
inline int64_t gps_time_nearest_multiple(int32_t d, int32_t reference) {
    return std::llround(static_cast<double>(d) / static_cast<double>(reference));
}

// GPS times as a scanner writes them, as the bit patterns of the doubles:
// pulses at a steady rate with jitter, several returns sharing a pulse's
// time, dropped pulses (multiples of the step), and, when `streams` > 1, that
// many interleaved streams far apart in time (merged flight lines), with a
// stream switch now and then. Deterministic for a given seed.
std::vector<uint64_t> gps_time11_random_walk(size_t count, uint32_t seed, int streams);

}  // namespace tavrine
