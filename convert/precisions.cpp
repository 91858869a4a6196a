/*
 * Holds the table of precision choices and looks one up by exact, case-sensitive name; the
 * pointers handed out refer to static storage and stay valid.
 */
#include "convert/precisions.h"


namespace tavrine {

namespace {

constexpr Precision kPrecisions[] = {
    {"cm", "cm", 0.01, "2 decimals (0.01)"},
    {"mm", "mm", 0.001, "3 decimals (0.001)"},
    {"0.1mm", "0.1 mm", 0.0001, "4 decimals (0.0001)"},
    {"0.01mm", "0.01 mm", 0.00001, "5 decimals (0.00001)"},
    {"0.001mm", "0.001 mm", 0.000001, "6 decimals (0.000001)"},
    {"original", "original", 0.0, "the file's own scale factors (default)"},
};

}  // namespace

std::span<const Precision> precisions() { return kPrecisions; }

// "0.1mm" is found, while the label "0.1 mm" gives null.
const Precision* precision_named(std::string_view name) {
    for (const Precision& precision : kPrecisions) {
        if (precision.name == name) return &precision;
    }
    return nullptr;
}

}  // namespace tavrine
