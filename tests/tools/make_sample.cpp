// Writes the bundled sample: 24 points on one turn of a helix of radius 10 m,
// LAS 1.2, point format 2 (with colour), millimetre coordinates, and a PTS
// record that asks for x, y, z, intensity and colour; stored as a KVR file
// (items of version 2, chunks of 10 points).
//
//     tavrine_make_sample [OUTPUT]     (default: samples/sample.kvr)

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/kvr_file_builder.h"

int main(int argc, char** argv) {
    const std::string output = argc > 1 ? argv[1] : "samples/sample.kvr";
    constexpr int kPoints = 24;
    constexpr double kScale = 0.001;

    tavrine::KvrFileBuilder kvr(2, 2);
    kvr.descriptor.chunk_size = 10;
    tavrine::LasFileBuilder& builder = kvr.las;
    tavrine::LasBuilderHeader& h = builder.header;
    h.system_identifier = "tavrine sample";
    h.generating_software = "tavrine_make_sample";
    h.file_creation_day = 1;
    h.file_creation_year = 2026;
    h.x_scale_factor = h.y_scale_factor = h.z_scale_factor = kScale;
    h.x_offset = 500000;
    h.y_offset = 4000000;
    h.z_offset = 0;
    h.min_x = h.min_y = h.min_z = 1e300;
    h.max_x = h.max_y = h.max_z = -1e300;

    for (int i = 0; i < kPoints; ++i) {
        const double angle = 2 * std::numbers::pi * i / kPoints;
        const auto x = static_cast<int32_t>(std::lround(10.0 * std::cos(angle) / kScale));
        const auto y = static_cast<int32_t>(std::lround(10.0 * std::sin(angle) / kScale));
        const auto z = static_cast<int32_t>(std::lround((100.0 + 0.25 * i) / kScale));
        const auto shade = static_cast<uint16_t>(i * 65535 / (kPoints - 1));
        builder.add_point({.x = x,
                           .y = y,
                           .z = z,
                           .intensity = static_cast<uint16_t>(2048 + 80 * i),
                           .red = shade,
                           .green = static_cast<uint16_t>(65535 - shade),
                           .blue = 32768});
        h.min_x = std::min(h.min_x, x * kScale + h.x_offset);
        h.max_x = std::max(h.max_x, x * kScale + h.x_offset);
        h.min_y = std::min(h.min_y, y * kScale + h.y_offset);
        h.max_y = std::max(h.max_y, y * kScale + h.y_offset);
        h.min_z = std::min(h.min_z, z * kScale + h.z_offset);
        h.max_z = std::max(h.max_z, z * kScale + h.z_offset);
    }

    // The PTS record: bytes 16 to 31 hold the parse string.
    tavrine::LasBuilderVlr pts{.user_id = "Vellorin", .record_id = 2000, .description = "PTS information"};
    pts.payload.assign(32, 0);
    const std::string parse = "xyziRGB";
    std::copy(parse.begin(), parse.end(), pts.payload.begin() + 16);
    builder.add_vlr(pts);

    const std::vector<uint8_t> bytes = kvr.build().bytes;
    std::ofstream out(output, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "ERROR: cannot write '%s'\n", output.c_str());
        return 1;
    }
    return 0;
}
