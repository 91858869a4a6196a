/*
 * Lists a file's point units through a Reader opened only for this call.
 */
#include "tavrine/point_units.h"

namespace tavrine {

std::vector<PointRange> point_units(const std::filesystem::path& path) {
    return Reader::open(path, {.threads = 1}).units();
}

}  // namespace tavrine
