/*
 * Binds the point record to an item list, so that item_pointers[i] says where item i of each point
 * belongs: in the fixed item area or in the extra_bytes buffer. setup_items adds to point_size and
 * only ever sets the has_ flags, so a bound record needs clear() before it is bound to another
 * list. Resizing extra_bytes after binding would leave the BYTE pointers dangling.
 */
#include "las/las_point.h"

namespace tavrine {

void LasPoint::clear() {
    static_cast<PointItemArea&>(*this) = PointItemArea{};
    extra_bytes = {};
    extra_bytes_count = 0;
    item_pointers = {};
    has_gps_time = has_rgb = has_nir = has_wave_packet = false;
    point_size = 0;
    num_items = 0;
    items = {};
}

bool LasPoint::setup_items(std::span<const CompressionItem> list) {
    // The caller may pass the record's own items; assigning a vector from its own range is not
    // allowed, so the copy is skipped.
    if (list.data() != items.data()) {
        items.assign(list.begin(), list.end());
        num_items = static_cast<uint16_t>(list.size());
    }
    item_pointers.assign(items.size(), nullptr);
    // A list may carry more than one BYTE item: they share one buffer, one
    // after the other, so no item pointer is left dangling by a reallocation.
    uint32_t total_extra = 0;
    for (const CompressionItem& item : items)
        if (item.type == CompressionItem::BYTE) total_extra += item.size;
    extra_bytes.assign(total_extra, 0);
    // BYTE items of 3 and 5 bytes get a buffer of 8, with pointers at offsets 0 and 3, and
    // extra_bytes_count ends at 8.
    uint32_t next_extra = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const CompressionItem& item = items[i];
        point_size += item.size;
        switch (item.type) {
            case CompressionItem::BYTE:
                item_pointers[i] = extra_bytes.data() + next_extra;
                next_extra += item.size;
                extra_bytes_count = next_extra;
                break;
            case CompressionItem::POINT10:
                item_pointers[i] = item_area();
                break;
            case CompressionItem::GPSTIME11:
                has_gps_time = true;
                item_pointers[i] = reinterpret_cast<uint8_t*>(&gps_time);
                break;
            case CompressionItem::RGB12:
                has_rgb = true;
                item_pointers[i] = reinterpret_cast<uint8_t*>(rgb);
                break;
            case CompressionItem::WAVEPACKET13:
                has_wave_packet = true;
                item_pointers[i] = wave_packet;
                break;
            case CompressionItem::POINT14:
                has_gps_time = true;
                // Sets the two layout bits to 1 and keeps the channel and flag bits above them:
                // 0xFE becomes 0xFD.
                extended_byte20 = static_cast<uint8_t>((extended_byte20 & ~0x3) | 1);
                item_pointers[i] = item_area();
                break;
            case CompressionItem::RGBNIR14:
                has_rgb = true;
                has_nir = true;
                item_pointers[i] = reinterpret_cast<uint8_t*>(rgb);
                break;
            default:
                // The record is left partly bound here, so it must not be used until it is cleared
                // and bound again.
                return false;
        }
    }
    return true;
}

}  // namespace tavrine
