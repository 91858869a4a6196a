#pragma once

#include <cstdint>

namespace tavrine {

// The waveform item, 29 packed little-endian bytes. The four single-precision
// fields are kept as their bit patterns: the coder predicts and corrects them
// as 32-bit integers and never rounds them.
struct WavePacket13Item {
    static constexpr int kSize = 29;

    uint8_t wave_packet_descriptor_index = 0;    // byte 0
    uint64_t byte_offset_to_waveform_data = 0;   // bytes 1-8
    uint32_t waveform_packet_size = 0;           // bytes 9-12
    uint32_t return_point_waveform_location = 0; // bytes 13-16, float bits
    uint32_t x_t = 0;                            // bytes 17-20, float bits
    uint32_t y_t = 0;                            // bytes 21-24, float bits
    uint32_t z_t = 0;                            // bytes 25-28, float bits

    static WavePacket13Item load(const uint8_t* b) {
        WavePacket13Item p;
        p.wave_packet_descriptor_index = b[0];
        p.byte_offset_to_waveform_data = load_u32(b + 1) | (uint64_t{load_u32(b + 5)} << 32);
        p.waveform_packet_size = load_u32(b + 9);
        p.return_point_waveform_location = load_u32(b + 13);
        p.x_t = load_u32(b + 17);
        p.y_t = load_u32(b + 21);
        p.z_t = load_u32(b + 25);
        return p;
    }

    void store(uint8_t* b) const {
        b[0] = wave_packet_descriptor_index;
        store_u32(b + 1, static_cast<uint32_t>(byte_offset_to_waveform_data));
        store_u32(b + 5, static_cast<uint32_t>(byte_offset_to_waveform_data >> 32));
        store_u32(b + 9, waveform_packet_size);
        store_u32(b + 13, return_point_waveform_location);
        store_u32(b + 17, x_t);
        store_u32(b + 21, y_t);
        store_u32(b + 25, z_t);
    }

    friend bool operator==(const WavePacket13Item&, const WavePacket13Item&) = default;

private:
    static uint32_t load_u32(const uint8_t* b) {
        return uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
    }
    static void store_u32(uint8_t* b, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
    }
};

// How the waveform offset is coded: waveform data is usually written packet
// after packet, so the next offset is most often the last one plus the last
// packet's size.
namespace wave_packet13 {
inline constexpr uint32_t kOffsetSame = 0;
inline constexpr uint32_t kOffsetAfterPrevious = 1;  // previous offset + previous size
inline constexpr uint32_t kOffsetDelta = 2;          // previous offset + a coded difference
inline constexpr uint32_t kOffsetRaw = 3;            // 64 raw bits
inline constexpr uint32_t kOffsetCases = 4;
}  // namespace wave_packet13

}  // namespace tavrine
