#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace tavrine {

// The colour item: red, green, blue as unsigned 16-bit little-endian
// channels. The coder works on its six bytes, in this order: red low, red
// high, green low, green high, blue low, blue high. Bit i of a change mask
// stands for byte i.
struct Rgb12Item {
    static constexpr int kSize = 6;
    using Bytes = std::array<uint8_t, kSize>;

    static Bytes load(const uint8_t* bytes) {
        Bytes b;
        std::copy_n(bytes, kSize, b.begin());
        return b;
    }
    static void store(uint8_t* bytes, const Bytes& b) { std::copy_n(b.begin(), kSize, bytes); }
};

namespace rgb12_v1 {
inline constexpr uint32_t kMaskSymbols = 64;
inline constexpr uint32_t kContexts = 6;  // one per item byte
}  // namespace rgb12_v1

namespace rgb12_v2 {
inline constexpr uint32_t kMaskSymbols = 128;
// Mask bit 6: green and blue are coded. Clear, they equal red (greyscale).
inline constexpr uint32_t kColourBit = 64;
}  // namespace rgb12_v2

inline uint8_t clamp_byte(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// Green follows red's change and blue the mean of red's and green's, both
// held to the byte range. Example: a previous green of 250 with red up by 10
// predicts 255; red down by 3 and green unchanged move blue by -1 (-3 / 2,
// truncated towards zero).
inline uint8_t rgb12_green_prediction(uint8_t previous_green, int32_t red_change) {
    return clamp_byte(previous_green + red_change);
}
inline uint8_t rgb12_blue_prediction(uint8_t previous_blue, int32_t red_change, int32_t green_change) {
    return clamp_byte(previous_blue + (red_change + green_change) / 2);
}

}  // namespace tavrine
