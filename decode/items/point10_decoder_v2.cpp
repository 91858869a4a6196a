/*
 * Rebuilds core point items with predictions kept apart by return class and return gap. The flags
 * are decoded first because the return numbers in them select the tables used for intensity, x, y
 * and z. Each table entry is updated once its field is decoded, ready for the next point of the
 * same kind.
 */
#include "decode/items/point10_decoder_v2.h"

#include <algorithm>

namespace tavrine {

Point10DecoderV2::Point10DecoderV2(ArithDecoder& decoder)
    : decoder(decoder),
      change_mask_model(decoder.new_symbol_model(64)),
      intensity_decompressor(decoder, 16, 4),
      scan_angle_models{decoder.new_symbol_model(256), decoder.new_symbol_model(256)},
      source_id_decompressor(decoder, 16, 1),
      dx_decompressor(decoder, 32, 2),
      dy_decompressor(decoder, 32, 22),
      z_decompressor(decoder, 32, 20) {}

bool Point10DecoderV2::init(const uint8_t* item) {
    for (Median5Tracker& m : dx_medians) m.reset();
    for (Median5Tracker& m : dy_medians) m.reset();
    intensity_by_class = {};
    // The first z of each gap is therefore predicted from 0, not from the raw first item.
    z_by_gap = {};

    bool ok = decoder.reset_symbol_model(*change_mask_model);
    for (auto& model : scan_angle_models) ok = decoder.reset_symbol_model(*model) && ok;
    ok = flags_byte_models.reset(decoder) && ok;
    ok = classification_models.reset(decoder) && ok;
    ok = user_data_models.reset(decoder) && ok;
    ok = intensity_decompressor.init_decoding() && ok;
    ok = source_id_decompressor.init_decoding() && ok;
    ok = dx_decompressor.init_decoding() && ok;
    ok = dy_decompressor.init_decoding() && ok;
    ok = z_decompressor.init_decoding() && ok;

    previous_item = Point10Item::load(item);
    // The chunk's first intensity is no reference: the first decoded one is
    // predicted from its class's table, which starts at 0.
    previous_item.intensity = 0;
    return ok;
}

// On one cursor for the whole point: see ArithCursor.
void Point10DecoderV2::read(uint8_t* item) {
    Point10Item& p = previous_item;
    ArithCursor coder = decoder.cursor();

    const uint32_t mask = coder.decode_symbol(*change_mask_model);
    if (mask & 32) p.flags = flags_byte_models.decode(decoder, coder, p.flags);

    // These must follow the flags decode. Flags of 17 give return 1 of 2, hence class 1 and gap 1.
    const uint32_t r = p.return_number();
    const uint32_t n = p.number_of_returns();
    const uint32_t c = return_class_table[n][r];
    // The absolute difference stays within 0..7, the size of `z_by_gap`, even when the return
    // number exceeds the count.
    const uint32_t g = n > r ? n - r : r - n;

    // A zero mask leaves the flags and so the class unchanged, and `p.intensity` already equals
    // that class's entry; zeroing both in `init` makes this hold from the first point.
    if (mask != 0) {
        if (mask & 16) {
            // Classes 3 and up share a context, yet each keeps its own last intensity.
            const auto v = static_cast<uint16_t>(
                intensity_decompressor.decompress(coder, intensity_by_class[c], std::min(c, 3u)));
            p.intensity = v;
            intensity_by_class[c] = v;
        } else {
            // A clear bit means unchanged within the class, which may differ from the previous
            // point's intensity.
            p.intensity = intensity_by_class[c];
        }
        if (mask & 8) p.classification = classification_models.decode(decoder, coder, p.classification);
        if (mask & 4) {
            const uint32_t s = coder.decode_symbol(*scan_angle_models[p.scan_direction_flag()]);
            p.scan_angle_rank = static_cast<uint8_t>(p.scan_angle_rank + s);
        }
        if (mask & 2) p.user_data = user_data_models.decode(decoder, coder, p.user_data);
        if (mask & 1) {
            p.point_source_ID =
                static_cast<uint16_t>(source_id_decompressor.decompress(coder, p.point_source_ID, 0));
        }
    }

    const uint32_t single = n == 1 ? 1 : 0;

    const int32_t dx = dx_decompressor.decompress(coder, dx_medians[c].median(), single);
    p.x = wrapping_add(p.x, dx);
    dx_medians[c].add(dx);
    const uint32_t kx = dx_decompressor.last_k();

    // For a single return with `kx` 7 the context is 6 + 1 = 7; the highest is 21, which fits the
    // 22 contexts.
    const int32_t dy = dy_decompressor.decompress(coder, dy_medians[c].median(), point10_v2_y_context(single, kx));
    p.y = wrapping_add(p.y, dy);
    dy_medians[c].add(dy);
    const uint32_t ky = dy_decompressor.last_k();

    // With `kx` 7 and `ky` 10 the mean is 8, so a single return uses context 9.
    p.z = z_decompressor.decompress(coder, z_by_gap[g], point10_v2_z_context(single, kx, ky));
    z_by_gap[g] = p.z;

    // Decoding progress is held in `coder` until this point, so the commit must come after the
    // last decode and before another item uses `decoder`.
    decoder.commit(coder);
    p.store(item);
}

}  // namespace tavrine
