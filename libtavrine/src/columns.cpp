/*
 * Maps a point field onto the column that holds it. One function gives the byte width of a value
 * type, the other turns untyped memory into a typed view by picking the span that belongs to the
 * field. The buffers here only point: nothing is allocated, copied or freed, so the memory must
 * stay valid for as long as a bound column is used.
 */
#include "tavrine/columns.h"

namespace tavrine {

// The widths are in bytes, so a column of 1000 uint16 values takes 1000 * 2 = 2000 bytes.
size_t value_size(ValueType type) noexcept {
    switch (type) {
        case ValueType::int8: case ValueType::uint8: return 1;
        case ValueType::int16: case ValueType::uint16: return 2;
        case ValueType::int32: case ValueType::uint32: case ValueType::float32: return 4;
        case ValueType::uint64: case ValueType::float64: return 8;
    }
    // Reached only by a value that is none of the enumerators listed above, such as an integer
    // cast to the type; a caller that divides by the width must rule out 0.
    return 0;
}

namespace {

// T is deduced from the span, so each column's own declaration decides how its memory is read.
template <typename T>
void point_at(std::span<T>& column, void* data, size_t values) {
    // The cast checks nothing: data must be aligned for T and hold at least this many elements.
    // The count is in elements, not bytes.
    column = std::span<T>(static_cast<T*>(data), values);
}

}  // namespace

// Rebinds one column and leaves the others as they were; binding the same field again simply
// replaces its view. A field without a case changes nothing and reports nothing.
void PointBuffers::bind(Field field, void* data, size_t values) noexcept {
    switch (field) {
        case Field::X: point_at(X, data, values); break;
        case Field::Y: point_at(Y, data, values); break;
        case Field::Z: point_at(Z, data, values); break;
        case Field::intensity: point_at(intensity, data, values); break;
        case Field::printed_return_number: point_at(printed_return_number, data, values); break;
        case Field::printed_number_of_returns: point_at(printed_number_of_returns, data, values); break;
        case Field::scan_direction_flag: point_at(scan_direction_flag, data, values); break;
        case Field::edge_of_flight_line: point_at(edge_of_flight_line, data, values); break;
        case Field::printed_classification: point_at(printed_classification, data, values); break;
        case Field::synthetic: point_at(synthetic, data, values); break;
        case Field::key_point: point_at(key_point, data, values); break;
        case Field::withheld: point_at(withheld, data, values); break;
        case Field::overlap: point_at(overlap, data, values); break;
        case Field::scanner_channel: point_at(scanner_channel, data, values); break;
        case Field::scan_angle_rank: point_at(scan_angle_rank, data, values); break;
        case Field::scan_angle: point_at(scan_angle, data, values); break;
        case Field::user_data: point_at(user_data, data, values); break;
        case Field::point_source_id: point_at(point_source_id, data, values); break;
        case Field::gps_time: point_at(gps_time, data, values); break;
        case Field::red: point_at(red, data, values); break;
        case Field::green: point_at(green, data, values); break;
        case Field::blue: point_at(blue, data, values); break;
        case Field::nir: point_at(nir, data, values); break;
        case Field::wavepacket_index: point_at(wavepacket_index, data, values); break;
        case Field::wavepacket_offset: point_at(wavepacket_offset, data, values); break;
        case Field::wavepacket_size: point_at(wavepacket_size, data, values); break;
        case Field::return_point_wave_location: point_at(return_point_wave_location, data, values); break;
        case Field::x_t: point_at(x_t, data, values); break;
        case Field::y_t: point_at(y_t, data, values); break;
        case Field::z_t: point_at(z_t, data, values); break;
        case Field::extra_bytes: point_at(extra_bytes, data, values); break;
        case Field::x: point_at(x, data, values); break;
        case Field::y: point_at(y, data, values); break;
        case Field::z: point_at(z, data, values); break;
        case Field::classification: point_at(classification, data, values); break;
        case Field::return_number: point_at(return_number, data, values); break;
        case Field::number_of_returns: point_at(number_of_returns, data, values); break;
        case Field::classification_flags: point_at(classification_flags, data, values); break;
    }
}

}  // namespace tavrine
