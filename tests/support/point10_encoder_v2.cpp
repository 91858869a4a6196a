/*
 * Encodes each point with predictions chosen by its own return number and return count. write()
 * sends the change mask and the marked attributes first, flags leading, and the coordinates last,
 * because the flags yield the class c and gap g that select predictors and contexts for what
 * follows. Medians, intensities by class and heights by gap carry over between points and restart
 * in init(), which must precede the first write() of a chunk.
 */
#include "tests/support/point10_encoder_v2.h"

#include <algorithm>

namespace tavrine {

// The last compressor argument has to cover the context indexes used in write(): intensity passes
// min(c, 3), hence 4, and x passes 0 or 1, hence 2.
Point10EncoderV2::Point10EncoderV2(ArithEncoder& encoder)
    : encoder(encoder),
      change_mask_model(encoder.new_symbol_model(64)),
      intensity_compressor(encoder, 16, 4),
      scan_angle_models{encoder.new_symbol_model(256), encoder.new_symbol_model(256)},
      source_id_compressor(encoder, 16, 1),
      dx_compressor(encoder, 32, 2),
      dy_compressor(encoder, 32, 22),
      z_compressor(encoder, 32, 20) {}

Point10CoverageV2 Point10EncoderV2::coverage() const {
    Point10CoverageV2 c = coverage_;
    const Point10EncoderByteModels* models[3] = {&flags_byte_models, &classification_models,
                                                 &user_data_models};
    for (int i = 0; i < 3; ++i) {
        c.byte_models_made[i] = models[i]->made;
        c.byte_models_reused[i] = models[i]->reused_from_earlier_chunk;
    }
    return c;
}

bool Point10EncoderV2::init(const uint8_t* item) {
    for (Median5Tracker& m : dx_medians) m.reset();
    for (Median5Tracker& m : dy_medians) m.reset();
    intensity_by_class = {};
    z_by_gap = {};
    bool ok = encoder.reset_symbol_model(*change_mask_model);
    for (auto& model : scan_angle_models) ok = encoder.reset_symbol_model(*model) && ok;
    ok = flags_byte_models.reset(encoder) && ok;
    ok = classification_models.reset(encoder) && ok;
    ok = user_data_models.reset(encoder) && ok;
    ok = intensity_compressor.init_encoding() && ok;
    ok = source_id_compressor.init_encoding() && ok;
    ok = dx_compressor.init_encoding() && ok;
    ok = dy_compressor.init_encoding() && ok;
    ok = z_compressor.init_encoding() && ok;
    previous_item = Point10Item::load(item);
    // Intensity prediction starts from 0, not from the first item. If the second point repeats the
    // first with intensity 700, the mask is still 16 and 700 is coded against
    // intensity_by_class[c], which is 0.
    previous_item.intensity = 0;
    return ok;
}

void Point10EncoderV2::write(const uint8_t* item) {
    const Point10Item q = Point10Item::load(item);
    Point10Item& p = previous_item;

    const uint32_t r = q.return_number();
    const uint32_t n = q.number_of_returns();
    const uint32_t c = return_class_table[n][r];
    // Taken as an absolute difference because r may exceed n, where unsigned n - r would wrap: n =
    // 3, r = 1 and n = 1, r = 3 both give 2.
    const uint32_t g = n > r ? n - r : r - n;
    ++coverage_.return_classes[c];
    ++coverage_.return_gaps[g];

    uint32_t mask = 0;
    if (q.flags != p.flags) mask |= 32;
    if (q.classification != p.classification) mask |= 8;
    if (q.scan_angle_rank != p.scan_angle_rank) mask |= 4;
    if (q.user_data != p.user_data) mask |= 2;
    if (q.point_source_ID != p.point_source_ID) mask |= 1;
    // With any other change the decoder takes an uncoded intensity from the
    // class; with none, an empty mask keeps the previous point's intensity.
    const uint16_t uncoded_intensity = mask != 0 ? intensity_by_class[c] : p.intensity;
    // Decided after the other bits, since they determine which value the decoder would assume.
    // Setting this bit alone also makes the mask nonzero, so the intensity is then coded against
    // the class value.
    if (q.intensity != uncoded_intensity) mask |= 16;

    encoder.encode_symbol(*change_mask_model, mask);
    if (mask == 0) ++coverage_.mask_zero;
    for (int bit = 0; bit < 6; ++bit) coverage_.mask_bits[bit] += (mask >> bit) & 1;

    if (mask & 32) flags_byte_models.encode(encoder, p.flags, q.flags);
    if (mask != 0) {
        if (mask & 16) {
            // Classes from 3 up share a context, but each class keeps its own predicted intensity.
            const uint32_t context = std::min(c, 3u);
            intensity_compressor.compress(intensity_by_class[c], q.intensity, context);
            ++coverage_.intensity_contexts[context];
            intensity_by_class[c] = q.intensity;
        } else {
            ++coverage_.intensity_from_class;
        }
        if (mask & 8) classification_models.encode(encoder, p.classification, q.classification);
        if (mask & 4) {
            const uint32_t direction = q.scan_direction_flag();
            // The difference is taken modulo 256 to fit one symbol: 236 to 237 (-20 to -19) codes
            // 1, and 19 to 18 codes 255.
            encoder.encode_symbol(*scan_angle_models[direction],
                                  static_cast<uint8_t>(q.scan_angle_rank - p.scan_angle_rank));
            ++coverage_.scan_angle_models[direction];
        }
        if (mask & 2) user_data_models.encode(encoder, p.user_data, q.user_data);
        if (mask & 1) source_id_compressor.compress(p.point_source_ID, q.point_source_ID, 0);
    }

    const uint32_t single = n == 1 ? 1 : 0;

    const int32_t dx = wrapping_sub(q.x, p.x);
    // The median is read before dx is added, because the decoder has to form the same prediction
    // before it knows dx.
    dx_compressor.compress(dx_medians[c].median(), dx, single);
    dx_medians[c].add(dx);
    ++coverage_.dx_contexts[single];
    const uint32_t kx = dx_compressor.last_k();
    ++coverage_.dx_classes[kx];

    const int32_t dy = wrapping_sub(q.y, p.y);
    const uint32_t y_context = point10_v2_y_context(single, kx);
    dy_compressor.compress(dy_medians[c].median(), dy, y_context);
    dy_medians[c].add(dy);
    ++coverage_.dy_contexts[y_context];
    const uint32_t ky = dy_compressor.last_k();

    const uint32_t z_context = point10_v2_z_context(single, kx, ky);
    z_compressor.compress(z_by_gap[g], q.z, z_context);
    ++coverage_.z_contexts[z_context];
    // The next point with the same gap is predicted from this height, so a last return (gap 0)
    // follows earlier last returns and not the higher first returns between them.
    z_by_gap[g] = q.z;

    p = q;
}

}  // namespace tavrine
