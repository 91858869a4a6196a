#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace tavrine {

// One attribute that the file's Extra Bytes record lays out in every point's
// extra bytes (the extra_bytes column), in the record's order: the command
// line's parse string symbols '0' to '9' print the first ten.
struct ExtraAttribute {
    std::string name;         // at most 32 bytes, up to the first NUL
    std::string description;  // the same
    // The record's type code: 1 uint8, 2 int8, 3 uint16, 4 int16, 5 uint32,
    // 6 int32, 7 uint64, 8 int64, 9 float, 10 double, all little-endian;
    // 11 to 20 pairs and 21 to 30 triples of those; 0: `size` bytes of no type.
    int data_type = 0;
    size_t offset = 0;  // of its first byte among a point's extra bytes
    size_t size = 0;    // its bytes; offset + size may pass a point's extra bytes in a damaged record
    // Set when the record gives a scale or an offset: the value is then
    // value_offset + scale * stored, which is what the command line prints.
    bool scaled = false;
    double scale = 1.0;         // of the first value
    double value_offset = 0.0;  // the same
    // Each value's scale and offset (pairs and triples have one of each per
    // value; a single value uses the first), as the record stores them, and
    // which of the two the record says it gives. The value of a scaled
    // attribute is offsets[k] + scales[k] * stored[k]; without `scaled`
    // the entries are 1 and 0.
    std::array<double, 3> scales{1.0, 1.0, 1.0};
    std::array<double, 3> offsets{0.0, 0.0, 0.0};
    bool has_scale = false;
    bool has_offset = false;
    // Values per point: 1, 2 for the pairs (types 11-20), 3 for the triples
    // (21-30); 1 for type 0 and a type the record does not define.
    int values = 1;
};

}  // namespace tavrine
