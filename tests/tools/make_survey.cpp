// Writes a survey tile for benchmarks, screenshots and manual timing: COUNT
// points of hills and a river valley in scan-line order (survey_points), as
// LAS (point format 3) or, for a name ending in .kvr, coded in chunks of
// 50,000 points (--chunk N: of N points, as small as one, which tries the
// cost of handing out many tiny units). --no-colour writes point format 1.
//
//     tavrine_make_survey [--no-colour] [--chunk N] FILE COUNT

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/kvr_file_builder.h"
#include "tests/support/survey_points.h"

int main(int argc, char** argv) {
    bool colour = true;
    uint32_t chunk_points = 50'000;
    int first = 1;
    for (; first < argc; ++first) {
        if (std::strcmp(argv[first], "--no-colour") == 0) {
            colour = false;
        } else if (std::strcmp(argv[first], "--chunk") == 0 && first + 1 < argc) {
            chunk_points = static_cast<uint32_t>(std::strtoul(argv[++first], nullptr, 10));
        } else {
            break;
        }
    }
    if (argc - first != 2 || chunk_points == 0) {
        std::fputs("usage: tavrine_make_survey [--no-colour] [--chunk N] FILE COUNT\n", stderr);
        return 2;
    }
    const std::string path = argv[first];
    const auto count = static_cast<size_t>(std::strtoull(argv[first + 1], nullptr, 10));
    tavrine::KvrFileBuilder kvr(colour ? 3 : 1, 2);
    kvr.descriptor.chunk_size = chunk_points;
    kvr.las.header.x_offset = 500'000;
    kvr.las.header.y_offset = 4'000'000;
    kvr.las.header.system_identifier = "tavrine survey";
    kvr.las.header.generating_software = "tavrine_make_survey";
    kvr.las.points = tavrine::survey_points(count, 2026);
    // The header's bounds, as a scanner's software records them.
    auto& header = kvr.las.header;
    for (size_t i = 0; i < kvr.las.points.size(); ++i) {
        const tavrine::LasBuilderPoint& point = kvr.las.points[i];
        const double x = point.x * header.x_scale_factor + header.x_offset;
        const double y = point.y * header.y_scale_factor + header.y_offset;
        const double z = point.z * header.z_scale_factor + header.z_offset;
        header.min_x = i == 0 ? x : std::min(header.min_x, x);
        header.max_x = i == 0 ? x : std::max(header.max_x, x);
        header.min_y = i == 0 ? y : std::min(header.min_y, y);
        header.max_y = i == 0 ? y : std::max(header.max_y, y);
        header.min_z = i == 0 ? z : std::min(header.min_z, z);
        header.max_z = i == 0 ? z : std::max(header.max_z, z);
    }
    const bool compressed = std::string_view(path).ends_with(".kvr") || std::string_view(path).ends_with(".KVR");
    const std::vector<uint8_t> bytes = compressed ? kvr.build().bytes : kvr.las.build();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "ERROR: cannot write '%s'\n", path.c_str());
        return 1;
    }
    return 0;
}
