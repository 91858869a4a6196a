// A program as a user of the library writes it: built with the public headers
// alone and linked with the shared library alone, so that a public header that
// needs an internal one, or a class left unexported, fails to build or link.
// Reads the bundled sample and checks what its README shows.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tavrine/reader.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    try {
        tavrine::Reader reader = tavrine::Reader::open(argv[1], {.threads = 2});
        const tavrine::HeaderSummary& header = reader.header();
        std::vector<int32_t> z(reader.point_count());
        std::vector<uint16_t> red(reader.point_count());
        reader.read(0, z.size(), {.Z = z, .red = red});
        const double top = z.back() * header.z_scale_factor + header.z_offset;
        std::printf("%d %llu %.3f\n", header.point_data_format, static_cast<unsigned long long>(z.size()), top);
        if (header.point_data_format != 2 || z.size() != 24 || top < header.min_z || top > header.max_z) return 1;
    } catch (const tavrine::Error& error) {
        std::printf("%s\n", error.what());
        return 1;
    }
    try {
        static_cast<void>(tavrine::Reader::open(argv[0] + std::string(".missing")));
    } catch (const tavrine::OpenError& error) {
        return error.reason().empty() ? 1 : 0;
    }
    return 1;
}
