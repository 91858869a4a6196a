/*
 * Finds the help text for one value of one option by scanning a fixed table from the top,
 * comparing both strings exactly, case included.
 */
#include "tavrine/app/option_help.h"

#include <iterator>

namespace tavrine {

namespace {

struct Help {
    std::string_view option, value, text;
};

// Option and value together tell the rows apart: "original" stands under both precision and parse,
// with a different text for each. The CRLF breaks are part of the texts and reach the caller
// unchanged.
constexpr Help kHelp[] = {
    {"precision", "cm", "Coordinates are written with 1 centimeter\r\nprecision, which equals 0.01 meters."},
    {"precision", "mm", "Coordinates are written with 1 millimeter\r\nprecision, which equals 0.001 meters."},
    {"precision", "0.1mm", "Coordinates are written with 0.1 millimeter\r\nprecision, which equals 0.0001 meters."},
    {"precision", "0.01mm", "Coordinates are written with 10 micrometer\r\nprecision, which equals 0.00001 meters."},
    {"precision", "0.001mm", "Coordinates are written with 1 micrometer\r\nprecision, which equals 0.000001 meters."},
    {"precision", "original", "The coordinates are written with the full\r\nprecision stored in the KVR/LAS files."},
    {"force", "pts", "Force unzipping to PTS."},
    {"force", "txt", "Force unzipping to TXT."},
    {"force", "csv", "Force unzipping to CSV, with a\r\nfirst line of column names."},
    {"parse", "xyz", "Only the xyz coordinates are written."},
    {"parse", "xyzi", "Only the xyz coordinates and the\r\nintensities are written."},
    {"parse", "xyziRGB", "The xyz coordinates, the intensities, and\r\nthe RGB colors are written."},
    {"parse", "xyzRGB", "The xyz coordinates and the RGB colors\r\nare written."},
    {"parse", "original", "The xyziRGB information actually stored\r\nin the KVR/LAS file is written."},
};

}  // namespace

// The returned view points into a string literal, so it outlives the call and the caller frees
// nothing. A pair not in the table, such as "force" with "cm", gives an empty view.
std::string_view option_help(std::string_view option, std::string_view value) {
    for (const Help& help : kHelp) {
        if (help.option == option && help.value == value) return help.text;
    }
    return {};
}

}  // namespace tavrine
