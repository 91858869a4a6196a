#pragma once

#include <cstdint>

namespace tavrine {

// One item of a point record: what it is, how many bytes it takes, and the
// coding version (0 = stored raw).
struct CompressionItem {
    enum Type : uint32_t {
        BYTE = 0,
        POINT10 = 6,
        GPSTIME11 = 7,
        RGB12 = 8,
        WAVEPACKET13 = 9,
        POINT14 = 10,
        RGBNIR14 = 11,
    };

    uint32_t type = 0;
    uint16_t size = 0;
    uint16_t version = 0;

    bool operator==(const CompressionItem&) const = default;
};

}  // namespace tavrine
