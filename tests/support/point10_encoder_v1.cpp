/*
 * Encodes each point relative to the ones before it: x, y and z first, then a six-bit mask of
 * changed attributes, then only the attributes it marks. The size classes found while coding x and
 * y select the contexts for y, z and the scan angle, so the order of steps in write() is part of
 * the coded format. init() restarts the prediction state for each chunk, while the coverage
 * counters run on.
 */
#include "tests/support/point10_encoder_v1.h"

#include <algorithm>

namespace tavrine {

Point10EncoderV1::Point10EncoderV1(ArithEncoder& encoder)
    : encoder(encoder),
      dx_compressor(encoder, 32, 1),
      dy_compressor(encoder, 32, 20),
      z_compressor(encoder, 32, 20),
      intensity_compressor(encoder, 16, 1),
      scan_angle_compressor(encoder, 8, 2),
      source_id_compressor(encoder, 16, 1),
      change_mask_model(encoder.new_symbol_model(64)) {}

Point10CoverageV1 Point10EncoderV1::coverage() const {
    // Filled in on a copy, since the byte models keep their own counts and coverage_ does not
    // receive them.
    Point10CoverageV1 c = coverage_;
    const Point10EncoderByteModels* models[3] = {&flags_byte_models, &classification_models,
                                                 &user_data_models};
    for (int i = 0; i < 3; ++i) {
        c.byte_models_made[i] = models[i]->made;
        c.byte_models_reused[i] = models[i]->reused_from_earlier_chunk;
    }
    return c;
}

bool Point10EncoderV1::init(const uint8_t* item) {
    recent_dx = {};
    recent_dy = {};
    recent_pos = 0;
    bool ok = dx_compressor.init_encoding();
    // The call stands left of && so that every later reset still runs after one has failed; a
    // single failure makes the result false.
    ok = dy_compressor.init_encoding() && ok;
    ok = z_compressor.init_encoding() && ok;
    ok = intensity_compressor.init_encoding() && ok;
    ok = scan_angle_compressor.init_encoding() && ok;
    ok = source_id_compressor.init_encoding() && ok;
    ok = encoder.reset_symbol_model(*change_mask_model) && ok;
    ok = flags_byte_models.reset(encoder) && ok;
    ok = classification_models.reset(encoder) && ok;
    ok = user_data_models.reset(encoder) && ok;
    previous_item = Point10Item::load(item);
    return ok;
}

void Point10EncoderV1::write(const uint8_t* item) {
    const Point10Item q = Point10Item::load(item);
    Point10Item& p = previous_item;

    // The prediction is the median of the three latest steps, which are zero at the start of a
    // chunk: 50, 54 and 41 predict 50.
    const int32_t mx = median_of_3(recent_dx[0], recent_dx[1], recent_dx[2]);
    const int32_t my = median_of_3(recent_dy[0], recent_dy[1], recent_dy[2]);

    const int32_t dx = wrapping_sub(q.x, p.x);
    dx_compressor.compress(mx, dx, 0);
    const uint32_t kx = dx_compressor.last_k();
    ++coverage_.dx_classes[kx];

    const int32_t dy = wrapping_sub(q.y, p.y);
    // The x class can reach 32 but y has 20 contexts, so classes from 19 up share the last one.
    const uint32_t y_context = std::min(kx, 19u);
    dy_compressor.compress(my, dy, y_context);
    ++coverage_.dy_contexts[y_context];
    const uint32_t ky = dy_compressor.last_k();

    // With kx = 5 and ky = 8, h is 6. The uncapped value also picks the scan angle context below.
    const uint32_t h = (kx + ky) / 2;
    const uint32_t z_context = std::min(h, 19u);
    z_compressor.compress(p.z, q.z, z_context);
    ++coverage_.z_contexts[z_context];

    uint32_t mask = 0;
    if (q.intensity != p.intensity) mask |= 32;
    if (q.flags != p.flags) mask |= 16;
    if (q.classification != p.classification) mask |= 8;
    if (q.scan_angle_rank != p.scan_angle_rank) mask |= 4;
    if (q.user_data != p.user_data) mask |= 2;
    if (q.point_source_ID != p.point_source_ID) mask |= 1;
    encoder.encode_symbol(*change_mask_model, mask);
    if (mask == 0) ++coverage_.mask_zero;
    for (int bit = 0; bit < 6; ++bit) coverage_.mask_bits[bit] += (mask >> bit) & 1;

    if (mask & 32) intensity_compressor.compress(p.intensity, q.intensity, 0);
    if (mask & 16) flags_byte_models.encode(encoder, p.flags, q.flags);
    if (mask & 8) classification_models.encode(encoder, p.classification, q.classification);
    if (mask & 4) {
        const uint32_t context = h < 3 ? 1 : 0;
        scan_angle_compressor.compress(p.scan_angle_rank, q.scan_angle_rank, context);
        ++coverage_.scan_angle_contexts[context];
    }
    if (mask & 2) user_data_models.encode(encoder, p.user_data, q.user_data);
    if (mask & 1) source_id_compressor.compress(p.point_source_ID, q.point_source_ID, 0);

    // Stored only after coding, because a decoder knows a step only once it has decoded it.
    // recent_pos cycles through 0, 1, 2 and overwrites the oldest step.
    recent_dx[recent_pos] = dx;
    recent_dy[recent_pos] = dy;
    recent_pos = recent_pos == 2 ? 0 : recent_pos + 1;
    p = q;
}

}  // namespace tavrine
