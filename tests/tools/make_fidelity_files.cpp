// Writes the small files the Python module's tests read at full fidelity,
// with the LAS and KVR builders of the tests, and beside them what the
// builders were told (points.json), for the tests to compare against:
//
//   format6.las ... format10.las  points of formats 6-10 with classes above 31,
//                                 returns beyond 7 and every flag, extra attributes
//                                 (scaled, pairs, two of one name, one without a name),
//                                 a WKT record and GeoTIFF keys
//   format6_raw.kvr               the same points in a KVR file stored raw
//   format3.kvr                   20,000 coded points of format 3 in chunks of 400
//   zero_scale.las                a header whose z scale factor is zero
//   short_record.las              format 1 with a point size of 20 in the header
//
//     tavrine_make_fidelity_files FOLDER

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/kvr_file_builder.h"
#include "tests/support/las_file_builder.h"

namespace {

using tavrine::LasBuilderPoint;

// The points: (class, return, returns, synthetic, key-point, withheld, overlap, channel).
struct Values {
    uint8_t classification, return_number, number_of_returns;
    bool synthetic, key_point, withheld, overlap;
    uint8_t scanner_channel;
};

constexpr Values kValues[] = {
    {40, 1, 1, false, false, false, false, 0}, {64, 2, 3, false, false, false, true, 1},
    {200, 1, 2, false, false, true, false, 3}, {255, 1, 1, true, true, true, true, 2},
    {2, 9, 12, false, false, false, false, 0}, {2, 12, 12, false, true, false, false, 0},
    {31, 15, 15, true, false, false, false, 1}, {6, 7, 8, false, false, false, false, 0},
};

// Extra bytes per point: int16 "height" (scale 0.01, offset -5), a uint16
// pair "tilt" (scales 0.5 and 0.25, offsets 7 and 8), uint8 "code", another
// uint8 "code", and a uint8 without a name.
constexpr size_t kExtraBytes = 2 + 4 + 1 + 1 + 1;

std::vector<uint8_t> descriptor(uint8_t data_type, uint8_t options, const std::string& name,
                                const std::array<double, 3>& scales, const std::array<double, 3>& offsets) {
    std::vector<uint8_t> d(192, 0);
    d[2] = data_type;
    d[3] = options;
    std::memcpy(d.data() + 4, name.data(), name.size());
    std::memcpy(d.data() + 112, scales.data(), 24);
    std::memcpy(d.data() + 136, offsets.data(), 24);
    return d;
}

std::vector<uint8_t> extra_bytes_record() {
    std::vector<uint8_t> payload;
    for (const std::vector<uint8_t>& d : {descriptor(4, 0x18, "height", {0.01, 0, 0}, {-5, 0, 0}),
                                          descriptor(13, 0x18, "tilt", {0.5, 0.25, 0}, {7, 8, 0}),
                                          descriptor(1, 0, "code", {0, 0, 0}, {0, 0, 0}),
                                          descriptor(1, 0, "code", {0, 0, 0}, {0, 0, 0}),
                                          descriptor(1, 0, "", {0, 0, 0}, {0, 0, 0})})
        payload.insert(payload.end(), d.begin(), d.end());
    return payload;
}

std::vector<LasBuilderPoint> points() {
    std::vector<LasBuilderPoint> list;
    for (size_t i = 0; i < std::size(kValues); ++i) {
        const Values& v = kValues[i];
        LasBuilderPoint p{.x = static_cast<int32_t>(1000 * i), .y = -static_cast<int32_t>(i), .z = static_cast<int32_t>(7 * i),
                          .return_number = v.return_number, .number_of_returns = v.number_of_returns,
                          .classification = v.classification, .synthetic = v.synthetic, .key_point = v.key_point,
                          .withheld = v.withheld, .overlap = v.overlap, .scanner_channel = v.scanner_channel};
        const auto height = static_cast<int16_t>(100 * i - 300);
        const auto tilt0 = static_cast<uint16_t>(i), tilt1 = static_cast<uint16_t>(40000 + i);
        p.extra_bytes.resize(kExtraBytes);
        std::memcpy(p.extra_bytes.data(), &height, 2);
        std::memcpy(p.extra_bytes.data() + 2, &tilt0, 2);
        std::memcpy(p.extra_bytes.data() + 4, &tilt1, 2);
        p.extra_bytes[6] = static_cast<uint8_t>(i + 1);
        p.extra_bytes[7] = static_cast<uint8_t>(10 * i);
        p.extra_bytes[8] = static_cast<uint8_t>(250 - i);
        list.push_back(p);
    }
    return list;
}

std::vector<uint8_t> text_bytes(const std::string& text) { return {text.begin(), text.end()}; }

void describe(tavrine::LasFileBuilder& b) {
    b.add_vlr({.user_id = "LASF_Spec", .record_id = 4, .description = "extra bytes", .payload = extra_bytes_record()});
    b.add_vlr({.user_id = "LASF_Projection", .record_id = 2112, .description = "wkt",
               .payload = text_bytes(std::string("PROJCS[\"tavrine test\"]") + '\0')});
    // GeoTIFF keys: version 1.1.0 with two keys, as (id, location, count, value).
    const uint16_t keys[] = {1, 1, 0, 2, 1024, 0, 1, 1, 3072, 0, 1, 32633};
    std::vector<uint8_t> key_bytes(sizeof keys);
    std::memcpy(key_bytes.data(), keys, sizeof keys);
    b.add_evlr({.user_id = "LASF_Projection", .record_id = 34735, .description = "keys", .payload = key_bytes});
}

bool write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (out.flush()) return true;
    std::fprintf(stderr, "ERROR: cannot write '%s'\n", path.string().c_str());  // a Windows path's c_str() is wide
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: tavrine_make_fidelity_files FOLDER\n", stderr);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (uint8_t format = 6; format <= 10; ++format) {
        tavrine::LasFileBuilder b(4, format);
        b.points = points();
        describe(b);
        if (!write(folder / ("format" + std::to_string(format) + ".las"), b.build())) return 1;
    }
    tavrine::KvrFileBuilder raw(6, 0, 4);  // formats 6-10 are stored raw, items of version 0
    raw.descriptor.compressor = 0;
    raw.las.points = points();
    describe(raw.las);
    if (!write(folder / "format6_raw.kvr", raw.build().bytes)) return 1;

    tavrine::KvrFileBuilder coded(3, 2);
    coded.descriptor.chunk_size = 400;
    coded.las.points = tavrine::KvrFileBuilder::walk_points(20000, 9);
    if (!write(folder / "format3.kvr", coded.build().bytes)) return 1;

    tavrine::LasFileBuilder zero(2, 1);
    zero.points = tavrine::KvrFileBuilder::walk_points(5, 3);
    zero.header.z_scale_factor = 0;
    if (!write(folder / "zero_scale.las", zero.build())) return 1;
    tavrine::LasFileBuilder short_record(2, 1);
    short_record.points = tavrine::KvrFileBuilder::walk_points(5, 4);
    short_record.header.point_data_record_length = 20;  // format 1 needs 28; the records are written whole
    if (!write(folder / "short_record.las", short_record.build())) return 1;

    // What the points were built with, for the tests.
    std::ofstream json(folder / "points.json");
    json << "[";
    const std::vector<LasBuilderPoint> list = points();
    for (size_t i = 0; i < list.size(); ++i) {
        const LasBuilderPoint& p = list[i];
        int16_t height = 0;
        uint16_t tilt[2] = {};
        std::memcpy(&height, p.extra_bytes.data(), 2);
        std::memcpy(tilt, p.extra_bytes.data() + 2, 4);
        json << (i ? ",\n " : "") << "{\"X\": " << p.x << ", \"Y\": " << p.y << ", \"Z\": " << p.z
             << ", \"classification\": " << int{p.classification} << ", \"return_number\": " << int{p.return_number}
             << ", \"number_of_returns\": " << int{p.number_of_returns} << ", \"synthetic\": " << p.synthetic
             << ", \"key_point\": " << p.key_point << ", \"withheld\": " << p.withheld << ", \"overlap\": " << p.overlap
             << ", \"scanner_channel\": " << int{p.scanner_channel} << ", \"height\": " << height << ", \"tilt\": ["
             << tilt[0] << ", " << tilt[1] << "], \"code\": " << int{p.extra_bytes[6]}
             << ", \"code_2\": " << int{p.extra_bytes[7]} << ", \"extra_4\": " << int{p.extra_bytes[8]} << "}";
    }
    json << "]\n";
    return json.flush() ? 0 : 1;
}
