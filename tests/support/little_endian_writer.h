/*
 * Serializes numbers, floats, raw bytes and fixed-width text into one growing byte vector. The
 * multi-byte integer and float calls end in le(), which emits the low byte first whatever the
 * host's byte order. Appending calls return the writer, so they can be chained, and the result is
 * read through data() or moved out with take().
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace tavrine {

// Appends values in little-endian byte order; the building block of every
// fixture written in code.
class LittleEndianWriter {
public:
    LittleEndianWriter& u8(uint8_t v) { bytes_.push_back(v); return *this; }
    LittleEndianWriter& u16(uint16_t v) { return le(v, 2); }
    LittleEndianWriter& u32(uint32_t v) { return le(v, 4); }
    LittleEndianWriter& u64(uint64_t v) { return le(v, 8); }
    LittleEndianWriter& i8(int8_t v) { return u8(static_cast<uint8_t>(v)); }
    LittleEndianWriter& i16(int16_t v) { return u16(static_cast<uint16_t>(v)); }
    LittleEndianWriter& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    LittleEndianWriter& i64(int64_t v) { return u64(static_cast<uint64_t>(v)); }
    // memcpy keeps the bit pattern, where a cast would convert the value: 1.0f is 0x3F800000 and
    // is stored as 00 00 80 3F.
    LittleEndianWriter& f32(float v) { uint32_t u; std::memcpy(&u, &v, 4); return u32(u); }
    LittleEndianWriter& f64(double v) { uint64_t u; std::memcpy(&u, &v, 8); return u64(u); }
    LittleEndianWriter& bytes(std::span<const uint8_t> b) {
        bytes_.insert(bytes_.end(), b.begin(), b.end());
        return *this;
    }
    // Exactly `width` bytes: the text, cut or padded with zero bytes.
    LittleEndianWriter& text(std::string_view t, size_t width) {
        for (size_t i = 0; i < width; ++i) bytes_.push_back(i < t.size() ? static_cast<uint8_t>(t[i]) : 0);
        return *this;
    }

    size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t>& data() const { return bytes_; }
    // Leaves the writer empty, so read size() before calling this.
    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    LittleEndianWriter& le(uint64_t v, int n) {
        // u16(0x1234) pushes 0x34 at i = 0 and 0x12 at i = 1.
        for (int i = 0; i < n; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }

    std::vector<uint8_t> bytes_;
};

}  // namespace tavrine
