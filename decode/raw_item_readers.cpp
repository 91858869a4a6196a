#include "decode/raw_item_readers.h"

#include <cstddef>
#include <cstring>

#include "las/las_point.h"

namespace tavrine {

void RawPoint14Reader::read(uint8_t* item) {
    uint8_t in[30];
    stream_->read_bytes(in, sizeof in);
    convert(in, item);
}

void RawPoint14Reader::convert(const uint8_t* in, uint8_t* record) {
    // File bytes: 0-11 X Y Z, 12-13 intensity, 14 returns, 15 flags,
    // 16 classification, 17 user data, 18-19 scan angle, 20-21 point source
    // ID, 22-29 GPS time.
    const uint8_t returns = in[14];
    const uint8_t flags = in[15];
    const uint8_t classification = in[16];
    int16_t scan_angle;
    std::memcpy(&scan_angle, in + 18, 2);

    std::memcpy(record, in, 14);  // x, y, z, intensity

    // Three bits hold at most 7 returns; a later return of a longer pulse is
    // shown as 6, the last one as 7.
    uint8_t return_number = returns & 0x0F;
    uint8_t number_of_returns = returns >> 4;
    if (number_of_returns > 7) {
        if (return_number > 6) return_number = return_number >= number_of_returns ? 7 : 6;
        number_of_returns = 7;
    } else {
        return_number &= 0x07;
    }
    record[14] = static_cast<uint8_t>(return_number | (number_of_returns << 3) | (flags & 0xC0));
    record[15] = static_cast<uint8_t>((classification & 0x1F) | ((flags & 0x07) << 5));

    // Units of 0.006 degree to whole degrees, rounded half away from zero:
    // 21250 gives 127.5, which rounds to 128 and is clamped to 127.
    const float degrees = static_cast<float>(scan_angle) * 0.006f;
    int rank = degrees >= 0.0f ? static_cast<int>(degrees + 0.5f) : static_cast<int>(degrees - 0.5f);
    if (rank < -128) rank = -128;
    if (rank > 127) rank = 127;
    const int8_t scan_angle_rank = static_cast<int8_t>(rank);
    std::memcpy(record + 16, &scan_angle_rank, 1);
    record[17] = in[17];                // user data
    std::memcpy(record + 18, in + 20, 2);  // point source ID

    // The values as the point stores them, beside the folded ones above: a
    // reader of the record's fields wants class 40 as 40, not 8.
    const uint8_t scanner_channel = (flags >> 4) & 0x03;
    const uint8_t classification_flags = flags & 0x0F;  // synthetic, key-point, withheld, overlap
    record[20] = static_cast<uint8_t>((record[20] & 0x03) | (scanner_channel << 2) | (classification_flags << 4));
    record[21] = returns;
    std::memcpy(record + 22, in + 18, 2);  // extended scan angle
    std::memcpy(record + 24, in + 22, 8);  // GPS time
    record[offsetof(PointItemArea, extended_classification)] = classification;
}

}  // namespace tavrine
