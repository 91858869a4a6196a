#include "convert/precisions.h"


namespace tavrine {

namespace {

constexpr Precision kPrecisions[] = {
    {"cm", "cm", 0.01, "2 decimals (0.01)",
     "Coordinates are written with 1 centimeter\r\nprecision, which equals 0.01 meters."},
    {"mm", "mm", 0.001, "3 decimals (0.001)",
     "Coordinates are written with 1 millimeter\r\nprecision, which equals 0.001 meters."},
    {"0.1mm", "0.1 mm", 0.0001, "4 decimals (0.0001)",
     "Coordinates are written with 0.1 millimeter\r\nprecision, which equals 0.0001 meters."},
    {"0.01mm", "0.01 mm", 0.00001, "5 decimals (0.00001)",
     "Coordinates are written with 10 micrometer\r\nprecision, which equals 0.00001 meters."},
    {"0.001mm", "0.001 mm", 0.000001, "6 decimals (0.000001)",
     "Coordinates are written with 1 micrometer\r\nprecision, which equals 0.000001 meters."},
    {"original", "original", 0.0, "the file's own scale factors (default)",
     "The coordinates are written with the full\r\nprecision stored in the KVR/LAS files."},
};

}  // namespace

std::span<const Precision> precisions() { return kPrecisions; }

const Precision* precision_named(std::string_view name) {
    for (const Precision& precision : kPrecisions) {
        if (precision.name == name) return &precision;
    }
    return nullptr;
}

}  // namespace tavrine
