#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "tavrine/export.h"

namespace tavrine {

// One column of point values. The names mean what they mean in the Python
// module: `X Y Z` the raw integers, `x y z` the world coordinates;
// `classification`, `return_number` and `number_of_returns` what the point
// stores, and the `printed_` columns what the command line prints (TXT
// output, the parse string symbol in brackets) where the two differ: formats
// 6-10 store classes up to 255 and up to 15 returns, which the text folds
// into 5 and 3 bits. A program that analyses the points wants class 40 as 40
// (and withheld ground as 2), one that checks the text wants the 8 (and the
// 130) that 'c' prints. Any other field holds the file's own value.
enum class Field : uint8_t {
    X, Y, Z,                 // raw integer coordinates ('X' 'Y' 'Z'); world = raw * scale + offset
    intensity,               // as stored ('i' of TXT)
    printed_return_number,   // 'r', 'n': 0 to 7; formats 6-10 show a return beyond the 6th
    printed_number_of_returns,  // of a longer pulse as 6, its last as 7, and the pulse as 7 returns
    scan_direction_flag,     // 'd'
    edge_of_flight_line,     // 'e'
    printed_classification,  // 'c': the whole byte, class in bits 0-4, the three flags below
                             // in bits 5-7; formats 6-10 keep the class's low 5 bits there
    synthetic, key_point, withheld,  // 0 or 1
    overlap,                 // formats 6-10: 0 or 1
    scanner_channel,         // formats 6-10: 0 to 3
    scan_angle_rank,         // formats 0-5 ('a'): whole degrees
    scan_angle,              // formats 6-10: units of 0.006 degree; 'a' prints it rounded to whole degrees
    user_data,               // 'u'
    point_source_id,         // 'p'
    gps_time,                // 't'; formats 1, 3, 4, 5 and 6-10
    red, green, blue,        // 'R' 'G' 'B'; formats 2, 3, 5, 7, 8, 10
    nir,                     // formats 8 and 10
    wavepacket_index,        // 'w', the wave packet descriptor's index; the wave packet ('W'): formats 4, 5, 9, 10
    wavepacket_offset,       //   the byte offset to its waveform data
    wavepacket_size,         //   the waveform packet's size in bytes
    return_point_wave_location,
    x_t, y_t, z_t,
    extra_bytes,             // each point's extra bytes as stored, extra_bytes_per_point() of them
    // The world coordinates that 'x' 'y' 'z' print: raw * scale + offset, in
    // double, multiplied then added, with the header's scale and offset.
    x, y, z,
    // The values as the point stores them:
    classification,          // the class alone: formats 0-5 bits 0-4 of the byte (0 to 31), 6-10 the whole byte
    return_number,           // formats 0-5 as printed_return_number (0 to 7), 6-10 the 4-bit value (0 to 15)
    number_of_returns,       //   the same
    classification_flags,    // bit 0 synthetic, 1 key-point, 2 withheld, 3 overlap (formats 6-10 only)
};

inline constexpr size_t kFieldCount = static_cast<size_t>(Field::classification_flags) + 1;

enum class ValueType : uint8_t { int8, uint8, int16, uint16, int32, uint32, uint64, float32, float64 };

// A column a file holds: its name (the Field's name: "X", "x", "gps_time"), the
// type of its values, and how many values one point has (1, or the extra
// bytes per point).
struct FieldInfo {
    Field field;
    std::string_view name;
    ValueType type;
    size_t values_per_point;
};

// Bytes of one value of the type.
TAVRINE_API size_t value_size(ValueType type) noexcept;

// Where a read puts each column: one array per wanted field, the point at
// position i of the read at index i (extra bytes: at i * extra_bytes_per_point()).
// The arrays are the caller's and are filled in place. An empty span is a
// column not wanted; a non-empty one must hold at least the points read, and
// may be given only for a field the file holds. Name the wanted columns:
// `{.x = x, .gps_time = t}`. (Members may be added anywhere in a later
// version; initializers that name members keep compiling.)
struct PointBuffers {
    std::span<int32_t> X{}, Y{}, Z{};
    std::span<double> x{}, y{}, z{};
    std::span<uint16_t> intensity{};
    std::span<uint8_t> return_number{}, number_of_returns{};
    std::span<uint8_t> printed_return_number{}, printed_number_of_returns{};
    std::span<uint8_t> scan_direction_flag{}, edge_of_flight_line{};
    std::span<uint8_t> classification{}, printed_classification{}, classification_flags{};
    std::span<uint8_t> synthetic{}, key_point{}, withheld{}, overlap{}, scanner_channel{};
    std::span<int8_t> scan_angle_rank{};
    std::span<int16_t> scan_angle{};
    std::span<uint8_t> user_data{};
    std::span<uint16_t> point_source_id{};
    std::span<double> gps_time{};
    std::span<uint16_t> red{}, green{}, blue{}, nir{};
    std::span<uint8_t> wavepacket_index{};
    std::span<uint64_t> wavepacket_offset{};
    std::span<uint32_t> wavepacket_size{};
    std::span<float> return_point_wave_location{}, x_t{}, y_t{}, z_t{};
    std::span<uint8_t> extra_bytes{};

    // 0: each column is an array of its values, as above. Otherwise the
    // columns are fields of an array of records this many bytes apart, such
    // as numpy's structured arrays: each span then starts at the field of the
    // first record and its size is the number of records (extra bytes: each
    // record's run of them). Such fields need no alignment.
    size_t record_stride = 0;

    // Points the field's column at untyped storage of `values` values of the
    // field's type (as FieldInfo gives it), suitably aligned: for arrays made
    // from a FieldInfo, such as numpy's.
    TAVRINE_API void bind(Field field, void* data, size_t values) noexcept;
};

}  // namespace tavrine
