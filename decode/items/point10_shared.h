#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "decode/arith_decoder.h"
#include "decode/symbol_model.h"

namespace tavrine {

// The 20-byte core item of every point, unpacked. `load` and `store` keep the
// little-endian file layout whatever the host order is.
struct Point10Item {
    static constexpr int kSize = 20;

    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    uint16_t intensity = 0;
    uint8_t flags = 0;           // return_number 0-2, number_of_returns 3-5, scan_direction_flag 6, edge 7
    uint8_t classification = 0;  // the whole classification byte
    uint8_t scan_angle_rank = 0; // the signed angle as its unsigned byte
    uint8_t user_data = 0;
    uint16_t point_source_ID = 0;

    uint32_t return_number() const { return flags & 0x7u; }
    uint32_t number_of_returns() const { return (flags >> 3) & 0x7u; }
    uint32_t scan_direction_flag() const { return (flags >> 6) & 0x1u; }

    static Point10Item load(const uint8_t* bytes) {
        Point10Item p;
        p.x = static_cast<int32_t>(load_u32(bytes + 0));
        p.y = static_cast<int32_t>(load_u32(bytes + 4));
        p.z = static_cast<int32_t>(load_u32(bytes + 8));
        p.intensity = load_u16(bytes + 12);
        p.flags = bytes[14];
        p.classification = bytes[15];
        p.scan_angle_rank = bytes[16];
        p.user_data = bytes[17];
        p.point_source_ID = load_u16(bytes + 18);
        return p;
    }

    void store(uint8_t* bytes) const {
        store_u32(bytes + 0, static_cast<uint32_t>(x));
        store_u32(bytes + 4, static_cast<uint32_t>(y));
        store_u32(bytes + 8, static_cast<uint32_t>(z));
        store_u16(bytes + 12, intensity);
        bytes[14] = flags;
        bytes[15] = classification;
        bytes[16] = scan_angle_rank;
        bytes[17] = user_data;
        store_u16(bytes + 18, point_source_ID);
    }

    friend bool operator==(const Point10Item&, const Point10Item&) = default;

private:
    static uint32_t load_u32(const uint8_t* b) {
        return uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
    }
    static uint16_t load_u16(const uint8_t* b) {
        return static_cast<uint16_t>(b[0] | (b[1] << 8));
    }
    static void store_u32(uint8_t* b, uint32_t v) {
        b[0] = static_cast<uint8_t>(v);
        b[1] = static_cast<uint8_t>(v >> 8);
        b[2] = static_cast<uint8_t>(v >> 16);
        b[3] = static_cast<uint8_t>(v >> 24);
    }
    static void store_u16(uint8_t* b, uint16_t v) {
        b[0] = static_cast<uint8_t>(v);
        b[1] = static_cast<uint8_t>(v >> 8);
    }
};

// Wrap-around addition of a coordinate difference: differences of 32-bit
// coordinates are taken modulo 2^32, so the sum must be too.
inline int32_t wrapping_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t wrapping_sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Median of three, equal values allowed.
inline int32_t median_of_3(int32_t a, int32_t b, int32_t c) {
    if (a < b) {
        if (b < c) return b;
        return a < c ? c : a;
    }
    if (a < c) return a;
    return b < c ? c : b;
}

// Groups a point by where it sits in its pulse, so that predictions are taken
// only from points of the same kind. Indexed [number_of_returns][return_number];
// both are 0..7 and every pair, however implausible, has a class.
inline constexpr std::array<std::array<uint8_t, 8>, 8> return_class_table = {{
    {15, 14, 13, 12, 11, 10, 9, 8},
    {14, 0, 1, 3, 6, 10, 10, 9},
    {13, 1, 2, 4, 7, 11, 11, 10},
    {12, 3, 4, 5, 8, 12, 12, 11},
    {11, 6, 7, 8, 9, 13, 13, 12},
    {10, 10, 11, 12, 13, 14, 14, 13},
    {9, 10, 11, 12, 13, 14, 15, 14},
    {8, 9, 10, 11, 12, 13, 14, 15},
}};

// A running median of the last differences seen, kept without a history: the
// five values stay sorted and each add evicts from the top or the bottom in
// turn, so the median follows the recent values in O(1).
// Example: from the start state, adding 5, 5, 5 gives 0 0 0 0 5, then
// 0 0 0 5 5, then 0 0 5 5 5; the median turns 5 only on the third add.
class Median5Tracker {
public:
    void reset() {
        values_ = {0, 0, 0, 0, 0};
        keep_from_ = 0;
    }

    int32_t median() const { return values_[2]; }
    const std::array<int32_t, 5>& values() const { return values_; }

    // An add evicts the largest value or the smallest, in turn by a flag,
    // and keeps the rest sorted with the new value among them; the flag
    // flips when the value lands on the side just shrunk (at or above the
    // median while dropping the largest, at or below it otherwise). Equal
    // values are interchangeable, so the result is the sorted five whatever
    // side a tie goes to.
    // No branches: where a correction lands among the last five is as
    // random as the correction, and the branches this took were two
    // mispredictions a point by a simulated predictor. The four that stay
    // are read from an offset of 0 or 1, the flag itself: selects on a flag
    // were turned into a branch by the compiler, mispredicted about every
    // second point.
    void add(int32_t v) {
        const int32_t median = values_[2];
        const int32_t* kept = values_.data() + keep_from_;
        const int32_t x0 = kept[0];
        const int32_t x1 = kept[1];
        const int32_t x2 = kept[2];
        const int32_t x3 = kept[3];
        values_[0] = std::min(x0, v);
        values_[1] = std::max(x0, std::min(x1, v));
        values_[2] = std::max(x1, std::min(x2, v));
        values_[3] = std::max(x2, std::min(x3, v));
        values_[4] = std::max(x3, v);
        // Dropping the largest next (offset 0) when v went below the median,
        // or to it while the smallest was dropped.
        const uint32_t below = v < median ? 1u : 0u;
        const uint32_t at = v == median ? 1u : 0u;
        keep_from_ = (below | (at & keep_from_)) ^ 1u;
    }

private:
    std::array<int32_t, 5> values_ = {0, 0, 0, 0, 0};  // ascending
    uint32_t keep_from_ = 0;  // 0 drops the largest, 1 the smallest
};

// Contexts of the version 2 coordinate corrections. They depend only on the
// classes of earlier corrections, which both coder sides know.
inline uint32_t point10_v2_y_context(uint32_t single, uint32_t kx) {
    return single + (kx < 20 ? (kx & ~1u) : 20u);
}
inline uint32_t point10_v2_z_context(uint32_t single, uint32_t kx, uint32_t ky) {
    const uint32_t h = (kx + ky) / 2;
    return single + (h < 18 ? (h & ~1u) : 18u);
}

// One 256-symbol model per value of the previous byte, made the first time
// that value occurs and kept across chunks: most files use only a handful of
// flag, class and user bytes, so 256 x 256 tables would be mostly idle.
class Point10ByteModels {
public:
    // The new byte, coded with the model of `previous`.
    uint8_t decode(ArithDecoder& decoder, uint8_t previous) {
        ArithCursor c = decoder.cursor();
        const uint8_t byte = decode(decoder, c, previous);
        decoder.commit(c);
        return byte;
    }
    // The same on an item decoder's cursor, taken from `decoder`.
    [[gnu::always_inline]] uint8_t decode(ArithDecoder& decoder, ArithCursor& c, uint8_t previous) {
        std::unique_ptr<SymbolModel>& slot = slots_[previous];
        if (!slot) [[unlikely]] slot = make_model(decoder);
        return static_cast<uint8_t>(c.decode_symbol(*slot));
    }

    // Resets every model made so far; the rest stay unmade. False if a reset
    // failed (it cannot for 256 symbols).
    bool reset(ArithDecoder& decoder) {
        bool ok = true;
        for (auto& slot : slots_) {
            if (slot) ok = decoder.reset_symbol_model(*slot) && ok;
        }
        return ok;
    }

    size_t made_count() const {
        size_t made = 0;
        for (const auto& slot : slots_) made += slot ? 1 : 0;
        return made;
    }

private:
    static std::unique_ptr<SymbolModel> make_model(ArithDecoder& decoder) {
        auto model = decoder.new_symbol_model(256);
        decoder.reset_symbol_model(*model);
        return model;
    }

    std::array<std::unique_ptr<SymbolModel>, 256> slots_;
};

}  // namespace tavrine
