#pragma once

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
};

}  // namespace tavrine
