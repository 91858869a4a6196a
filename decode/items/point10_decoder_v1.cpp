/*
 * Rebuilds core point items by updating the previous one in place. Coordinates are decoded for
 * every point, and the sizes of the x and y corrections choose the contexts for what follows. A
 * six-bit mask then tells which other fields are coded; the rest keep their previous values.
 */
#include "decode/items/point10_decoder_v1.h"

#include <algorithm>

namespace tavrine {

Point10DecoderV1::Point10DecoderV1(ArithDecoder& decoder)
    : decoder(decoder),
      dx_decompressor(decoder, 32, 1),
      dy_decompressor(decoder, 32, 20),
      z_decompressor(decoder, 32, 20),
      intensity_decompressor(decoder, 16, 1),
      scan_angle_decompressor(decoder, 8, 2),
      source_id_decompressor(decoder, 16, 1),
      change_mask_model(decoder.new_symbol_model(64)) {}

bool Point10DecoderV1::init(const uint8_t* item) {
    recent_dx = {};
    recent_dy = {};
    recent_pos = 0;
    // Each call comes before `&& ok`, so one failure still leaves the later parts reset.
    bool ok = dx_decompressor.init_decoding();
    ok = dy_decompressor.init_decoding() && ok;
    ok = z_decompressor.init_decoding() && ok;
    ok = intensity_decompressor.init_decoding() && ok;
    ok = scan_angle_decompressor.init_decoding() && ok;
    ok = source_id_decompressor.init_decoding() && ok;
    ok = decoder.reset_symbol_model(*change_mask_model) && ok;
    ok = flags_byte_models.reset(decoder) && ok;
    ok = classification_models.reset(decoder) && ok;
    ok = user_data_models.reset(decoder) && ok;
    previous_item = Point10Item::load(item);
    return ok;
}

void Point10DecoderV1::read(uint8_t* item) {
    Point10Item& p = previous_item;

    // A median ignores a single outlier: differences 10, 500 and 12 predict 12. After `init` the
    // slots hold 0, so the first two points are predicted with a difference of 0.
    const int32_t mx = median_of_3(recent_dx[0], recent_dx[1], recent_dx[2]);
    const int32_t my = median_of_3(recent_dy[0], recent_dy[1], recent_dy[2]);

    const int32_t dx = dx_decompressor.decompress(mx, 0);
    p.x = wrapping_add(p.x, dx);
    const uint32_t kx = dx_decompressor.last_k();

    // There are 20 contexts, 0 to 19, so larger classes share the last one.
    const int32_t dy = dy_decompressor.decompress(my, std::min(kx, 19u));
    p.y = wrapping_add(p.y, dy);
    const uint32_t ky = dy_decompressor.last_k();

    // The classes of the x and y corrections say how far the point moved;
    // a large move makes a large z change likelier.
    const uint32_t h = (kx + ky) / 2;
    p.z = z_decompressor.decompress(p.z, std::min(h, 19u));

    // Bits are tested from high to low because that is the order of the coded fields; swapping two
    // would misread the rest of the stream. A mask of 36 (32 + 4) brings an intensity, then a scan
    // angle.
    const uint32_t mask = decoder.decode_symbol(*change_mask_model);
    if (mask != 0) {
        if (mask & 32) {
            p.intensity = static_cast<uint16_t>(intensity_decompressor.decompress(p.intensity, 0));
        }
        if (mask & 16) p.flags = flags_byte_models.decode(decoder, p.flags);
        if (mask & 8) p.classification = classification_models.decode(decoder, p.classification);
        if (mask & 4) {
            // The angle is predicted as its unsigned byte: -1 is 255, and the
            // folded result is kept as a byte again.
            p.scan_angle_rank = static_cast<uint8_t>(
                scan_angle_decompressor.decompress(p.scan_angle_rank, h < 3 ? 1 : 0));
        }
        if (mask & 2) p.user_data = user_data_models.decode(decoder, p.user_data);
        if (mask & 1) {
            p.point_source_ID =
                static_cast<uint16_t>(source_id_decompressor.decompress(p.point_source_ID, 0));
        }
    }

    // The whole differences are stored, not the corrections, since the medians predict
    // differences.
    recent_dx[recent_pos] = dx;
    recent_dy[recent_pos] = dy;
    recent_pos = recent_pos == 2 ? 0 : recent_pos + 1;

    p.store(item);
}

}  // namespace tavrine
