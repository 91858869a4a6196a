// Writes one large file of format 3 for timing the command line on many
// threads: a KVR file (items of version 2, chunks of 50,000 points) or, with
// "las", the uncompressed file with the same points. The same count gives
// the same file.
//
//     tavrine_make_large_file OUTPUT POINTS [las]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "tests/support/kvr_file_builder.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "las") != 0)) {
        std::fputs("usage: tavrine_make_large_file OUTPUT POINTS [las]\n", stderr);
        return 2;
    }
    const long long points = std::atoll(argv[2]);
    if (points <= 0) {
        std::fputs("tavrine_make_large_file: POINTS must be a positive count\n", stderr);
        return 2;
    }
    tavrine::KvrFileBuilder kvr(3, 2);
    kvr.descriptor.chunk_size = 50000;
    kvr.las.points = tavrine::KvrFileBuilder::walk_points(static_cast<size_t>(points), 2027);
    const std::vector<uint8_t> bytes = argc == 4 ? kvr.las.build() : kvr.build().bytes;
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
