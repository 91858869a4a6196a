// Writes a small survey for batch tests: COUNT tiles in two sub-folders of
// FOLDER, LAS and KVR in turn, point formats 0 to 3, some with a PTS or a
// PTX record, some with upper-case extensions. The same COUNT gives the same
// files.
//
//     tavrine_make_tiles FOLDER COUNT

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/kvr_file_builder.h"

namespace {

// A PTS (32 bytes) or PTX (272 bytes, one column of `rows` points) record.
tavrine::LasBuilderVlr information_record(uint16_t record_id, const std::string& parse, uint32_t rows) {
    tavrine::LasBuilderVlr vlr{.user_id = "Vellorin", .record_id = record_id};
    vlr.payload.assign(record_id == 2000 ? 32 : 272, 0);
    std::copy(parse.begin(), parse.end(), vlr.payload.begin() + 16);
    if (record_id == 2001) {
        vlr.payload[32] = 1;
        for (int i = 0; i < 4; ++i) vlr.payload[40 + i] = static_cast<uint8_t>(rows >> (8 * i));
    }
    return vlr;
}

bool write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: tavrine_make_tiles FOLDER COUNT\n", stderr);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const int count = std::atoi(argv[2]);
    for (int i = 0; i < count; ++i) {
        const auto format = static_cast<uint8_t>(i % 4);
        const auto point_count = static_cast<size_t>(500 + 250 * i);
        tavrine::KvrFileBuilder kvr(format, 2);
        kvr.descriptor.chunk_size = 400;
        kvr.las.points = tavrine::KvrFileBuilder::walk_points(point_count, static_cast<uint32_t>(i + 1));
        if (i % 3 == 1) kvr.las.add_vlr(information_record(2000, format >= 2 ? "xyzRGB" : "xyz", 0));
        if (i % 5 == 2) kvr.las.add_vlr(information_record(2001, "xyzi", static_cast<uint32_t>(point_count)));

        const bool compressed = i % 2 == 1;
        std::string name = "tile_" + std::to_string(1000 + i).substr(1) + (compressed ? ".kvr" : ".las");
        if (i % 4 == 3) {
            for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        const std::filesystem::path path = folder / (i % 2 == 0 ? "north" : "south") / name;
        std::filesystem::create_directories(path.parent_path());
        if (!write_bytes(path, compressed ? kvr.build().bytes : kvr.las.build())) {
            std::fprintf(stderr, "ERROR: cannot write '%s'\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}
