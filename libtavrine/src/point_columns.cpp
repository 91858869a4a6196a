/*
 * Decides which fields a file's points hold and copies decoded points into the caller's arrays,
 * one array per field. The constructor derives the fields from the layout of the point record;
 * check() then compares the caller's buffers with them; store() runs once per point and tests no
 * bounds, so it relies on check() having passed for the same buffers. An empty array means the
 * field is not wanted. The arrays are either packed or spread through records a fixed stride
 * apart.
 */
#include "point_columns.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace tavrine {

namespace {

struct FieldName {
    Field field;
    std::string_view name;
    ValueType type;
};

// One row per Field, in the order of the enumeration, since check() finds a name by using the
// field's number as index. The type is what fields() reports, while put() writes the element type
// of the caller's span, so the two must be kept in step.
constexpr FieldName kFields[] = {
    {Field::X, "X", ValueType::int32},
    {Field::Y, "Y", ValueType::int32},
    {Field::Z, "Z", ValueType::int32},
    {Field::intensity, "intensity", ValueType::uint16},
    {Field::printed_return_number, "printed_return_number", ValueType::uint8},
    {Field::printed_number_of_returns, "printed_number_of_returns", ValueType::uint8},
    {Field::scan_direction_flag, "scan_direction_flag", ValueType::uint8},
    {Field::edge_of_flight_line, "edge_of_flight_line", ValueType::uint8},
    {Field::printed_classification, "printed_classification", ValueType::uint8},
    {Field::synthetic, "synthetic", ValueType::uint8},
    {Field::key_point, "key_point", ValueType::uint8},
    {Field::withheld, "withheld", ValueType::uint8},
    {Field::overlap, "overlap", ValueType::uint8},
    {Field::scanner_channel, "scanner_channel", ValueType::uint8},
    {Field::scan_angle_rank, "scan_angle_rank", ValueType::int8},
    {Field::scan_angle, "scan_angle", ValueType::int16},
    {Field::user_data, "user_data", ValueType::uint8},
    {Field::point_source_id, "point_source_id", ValueType::uint16},
    {Field::gps_time, "gps_time", ValueType::float64},
    {Field::red, "red", ValueType::uint16},
    {Field::green, "green", ValueType::uint16},
    {Field::blue, "blue", ValueType::uint16},
    {Field::nir, "nir", ValueType::uint16},
    {Field::wavepacket_index, "wavepacket_index", ValueType::uint8},
    {Field::wavepacket_offset, "wavepacket_offset", ValueType::uint64},
    {Field::wavepacket_size, "wavepacket_size", ValueType::uint32},
    {Field::return_point_wave_location, "return_point_wave_location", ValueType::float32},
    {Field::x_t, "x_t", ValueType::float32},
    {Field::y_t, "y_t", ValueType::float32},
    {Field::z_t, "z_t", ValueType::float32},
    {Field::extra_bytes, "extra_bytes", ValueType::uint8},
    {Field::x, "x", ValueType::float64},
    {Field::y, "y", ValueType::float64},
    {Field::z, "z", ValueType::float64},
    {Field::classification, "classification", ValueType::uint8},
    {Field::return_number, "return_number", ValueType::uint8},
    {Field::number_of_returns, "number_of_returns", ValueType::uint8},
    {Field::classification_flags, "classification_flags", ValueType::uint8},
};
// Catches a field added without its row; the order check below catches a row in the wrong place.
static_assert(std::size(kFields) == kFieldCount);

constexpr bool in_field_order() {
    for (size_t i = 0; i < kFieldCount; ++i)
        if (static_cast<size_t>(kFields[i].field) != i) return false;
    return true;
}
static_assert(in_field_order());

template <typename T>
T load(const uint8_t* bytes) {
    // Copied bytewise because the value may start at any address, where reading through a cast
    // pointer would be undefined.
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// Position i of a column: of the array itself, or of the i-th record
// `stride` bytes on, where a field may sit unaligned.
template <typename T, typename V>
void put(std::span<T> column, size_t stride, size_t i, V value) {
    // The column was not asked for, or check() has refused it because the file lacks the field.
    // This lets store() offer nearly every value without testing the format.
    if (column.empty()) return;
    const T typed = static_cast<T>(value);
    if (stride == 0) {
        column[i] = typed;
    } else {
        // The stride is in bytes, whatever T is: with a stride of 40, position 2 lies 80 bytes
        // after the column's start, which is the field's place in the first record.
        std::memcpy(reinterpret_cast<unsigned char*>(column.data()) + i * stride, &typed, sizeof(T));
    }
}

// Calls `visit(field, column)` for every column of the buffers.
template <typename Visit>
void for_each_column(const PointBuffers& b, Visit&& visit) {
    // Kept by hand: a column missing from this list would escape check(), yet store() would still
    // write to it. A new field needs its row in kFields, a line here, a hold() in the constructor
    // and a put() in store(). The spans differ in element type, so the visitor must be generic.
    visit(Field::X, b.X);
    visit(Field::Y, b.Y);
    visit(Field::Z, b.Z);
    visit(Field::intensity, b.intensity);
    visit(Field::printed_return_number, b.printed_return_number);
    visit(Field::printed_number_of_returns, b.printed_number_of_returns);
    visit(Field::scan_direction_flag, b.scan_direction_flag);
    visit(Field::edge_of_flight_line, b.edge_of_flight_line);
    visit(Field::printed_classification, b.printed_classification);
    visit(Field::synthetic, b.synthetic);
    visit(Field::key_point, b.key_point);
    visit(Field::withheld, b.withheld);
    visit(Field::overlap, b.overlap);
    visit(Field::scanner_channel, b.scanner_channel);
    visit(Field::scan_angle_rank, b.scan_angle_rank);
    visit(Field::scan_angle, b.scan_angle);
    visit(Field::user_data, b.user_data);
    visit(Field::point_source_id, b.point_source_id);
    visit(Field::gps_time, b.gps_time);
    visit(Field::red, b.red);
    visit(Field::green, b.green);
    visit(Field::blue, b.blue);
    visit(Field::nir, b.nir);
    visit(Field::wavepacket_index, b.wavepacket_index);
    visit(Field::wavepacket_offset, b.wavepacket_offset);
    visit(Field::wavepacket_size, b.wavepacket_size);
    visit(Field::return_point_wave_location, b.return_point_wave_location);
    visit(Field::x_t, b.x_t);
    visit(Field::y_t, b.y_t);
    visit(Field::z_t, b.z_t);
    visit(Field::extra_bytes, b.extra_bytes);
    visit(Field::x, b.x);
    visit(Field::y, b.y);
    visit(Field::z, b.z);
    visit(Field::classification, b.classification);
    visit(Field::return_number, b.return_number);
    visit(Field::number_of_returns, b.number_of_returns);
    visit(Field::classification_flags, b.classification_flags);
}

}  // namespace

PointColumns::PointColumns(const LasPoint& point, const LasQuantizer& quantizer) : quantizer_(quantizer) {
    // One POINT14 item settles the layout for the whole file. It selects the fields held here and
    // the source of the classification and return values in store().
    for (const CompressionItem& item : point.items)
        if (item.type == CompressionItem::POINT14) extended_ = true;
    extra_bytes_ = point.extra_bytes_count;

    std::bitset<kFieldCount> held;
    auto hold = [&](std::initializer_list<Field> fields) {
        for (Field field : fields) held.set(static_cast<size_t>(field));
    };
    // Held in every format. The two layouts differ in the scan angle: scan_angle_rank in the
    // older, scan_angle in the extended, never both.
    hold({Field::X, Field::Y, Field::Z, Field::x, Field::y, Field::z, Field::intensity, Field::printed_return_number, Field::printed_number_of_returns,
          Field::scan_direction_flag, Field::edge_of_flight_line, Field::printed_classification, Field::synthetic,
          Field::key_point, Field::withheld, Field::user_data, Field::point_source_id, Field::classification,
          Field::return_number, Field::number_of_returns, Field::classification_flags});
    if (extended_) {
        hold({Field::overlap, Field::scanner_channel, Field::scan_angle});
    } else {
        hold({Field::scan_angle_rank});
    }
    if (point.has_gps_time) hold({Field::gps_time});
    if (point.has_rgb) hold({Field::red, Field::green, Field::blue});
    if (point.has_nir) hold({Field::nir});
    if (point.has_wave_packet)
        hold({Field::wavepacket_index, Field::wavepacket_offset, Field::wavepacket_size,
              Field::return_point_wave_location, Field::x_t, Field::y_t, Field::z_t});
    // With no extra bytes the field counts as not held, which also keeps check() from dividing by
    // zero.
    if (extra_bytes_ > 0) hold({Field::extra_bytes});

    held_ = held;
    // Walks the table and not the set, so fields() lists what is held in the order of the
    // enumeration.
    for (const FieldName& entry : kFields) {
        if (!held_.test(static_cast<size_t>(entry.field))) continue;
        // One value per point, except the extra bytes, which are a run of that many uint8 values.
        const size_t per_point = entry.field == Field::extra_bytes ? extra_bytes_ : 1;
        fields_.push_back({entry.field, entry.name, entry.type, per_point});
    }
}

void PointColumns::check(const PointBuffers& buffers, uint64_t count) const {
    // Stops at the first column that does not fit, before a single point is stored. Whether the
    // field is held is tested before the length, so the message names the more basic mistake.
    for_each_column(buffers, [&](Field field, const auto& column) {
        if (column.empty()) return;
        const std::string_view name = kFields[static_cast<size_t>(field)].name;
        if (!holds(field))
            throw std::invalid_argument("tavrine: the file's points hold no " + std::string(name));
        // Packed extra bytes take several elements per point: with 3 per point, 10 elements hold
        // 10 / 3 = 3 points, and a count of 4 is refused. With a stride the size is compared with
        // the count of points directly.
        const uint64_t per_point = field == Field::extra_bytes && buffers.record_stride == 0 ? extra_bytes_ : 1;
        // A count beyond any array's size cannot overflow the product: the
        // quotient is compared instead.
        if (column.size() / per_point < count)
            throw std::invalid_argument("tavrine: the " + std::string(name) + " column holds fewer than " +
                                        std::to_string(count) + " points");
    });
}

// Needs `i` below the count given to check(). It changes nothing in this object and writes only to
// position `i`, so threads may share one PointColumns as long as their positions differ.
void PointColumns::store(const LasPoint& p, const PointBuffers& b, size_t i) const {
    put(b.X, b.record_stride, i, p.x);
    put(b.Y, b.record_stride, i, p.y);
    put(b.Z, b.record_stride, i, p.z);
    // As the text writer computes what it prints, on the reading thread.
    if (!b.x.empty()) put(b.x, b.record_stride, i, quantizer_.world_x(p.x));
    // put() would drop the value for an empty column anyway; the test spares working out a
    // coordinate nobody asked for, at every point.
    if (!b.y.empty()) put(b.y, b.record_stride, i, quantizer_.world_y(p.y));
    if (!b.z.empty()) put(b.z, b.record_stride, i, quantizer_.world_z(p.z));
    put(b.intensity, b.record_stride, i, p.intensity);
    put(b.printed_return_number, b.record_stride, i, p.return_number());
    put(b.printed_number_of_returns, b.record_stride, i, p.number_of_returns());
    put(b.scan_direction_flag, b.record_stride, i, p.scan_direction_flag());
    put(b.edge_of_flight_line, b.record_stride, i, p.edge_of_flight_line());
    // The record keeps the flags of formats 6 to 10 where those of 0 to 5
    // live, so one rule serves both.
    put(b.printed_classification, b.record_stride, i, p.classification_byte);
    put(b.synthetic, b.record_stride, i, p.synthetic());
    put(b.key_point, b.record_stride, i, p.key_point());
    put(b.withheld, b.record_stride, i, p.withheld());
    // Overlap is bit 3 of the extended flags: 0b1011 shifted by 3 leaves 1.
    put(b.overlap, b.record_stride, i, (p.extended_classification_flags() >> 3) & 0x1);
    // Formats 6-10 keep the values whole beside the folded ones the text
    // prints; formats 0-5 have no more than those.
    if (extended_) {
        // These four columns are held in every format, so the source has to be chosen here; the
        // printed_ columns above take the folded values in both layouts.
        put(b.classification, b.record_stride, i, p.extended_classification);
        put(b.return_number, b.record_stride, i, p.extended_return_number());
        put(b.number_of_returns, b.record_stride, i, p.extended_number_of_returns());
        put(b.classification_flags, b.record_stride, i, p.extended_classification_flags());
    } else {
        put(b.classification, b.record_stride, i, p.classification());
        put(b.return_number, b.record_stride, i, p.return_number());
        put(b.number_of_returns, b.record_stride, i, p.number_of_returns());
        // The older layout packs the class in the low five bits and the flags in the upper three:
        // 0x65 holds class 5 and flags 3, which is synthetic and key point.
        put(b.classification_flags, b.record_stride, i, p.classification_byte >> 5);
    }
    // No format test from here on: a column the file lacks is empty once check() has passed, and
    // put() skips it.
    put(b.scanner_channel, b.record_stride, i, p.extended_scanner_channel());
    put(b.scan_angle_rank, b.record_stride, i, p.scan_angle_rank);
    put(b.scan_angle, b.record_stride, i, p.extended_scan_angle);
    put(b.user_data, b.record_stride, i, p.user_data);
    put(b.point_source_id, b.record_stride, i, p.point_source_ID);
    put(b.gps_time, b.record_stride, i, p.gps_time);
    put(b.red, b.record_stride, i, p.rgb[0]);
    put(b.green, b.record_stride, i, p.rgb[1]);
    put(b.blue, b.record_stride, i, p.rgb[2]);
    put(b.nir, b.record_stride, i, p.rgb[3]);
    namespace w = wave_packet_field;
    // The loads below are evaluated before put() can see that a column is empty, so the record
    // must have readable packet bytes in every format.
    const uint8_t* packet = p.wave_packet;
    put(b.wavepacket_index, b.record_stride, i, packet[w::descriptor_index]);
    put(b.wavepacket_offset, b.record_stride, i, load<uint64_t>(packet + w::byte_offset_to_waveform_data));
    put(b.wavepacket_size, b.record_stride, i, load<uint32_t>(packet + w::waveform_packet_size));
    put(b.return_point_wave_location, b.record_stride, i, load<float>(packet + w::return_point_waveform_location));
    put(b.x_t, b.record_stride, i, load<float>(packet + w::x_t));
    put(b.y_t, b.record_stride, i, load<float>(packet + w::y_t));
    put(b.z_t, b.record_stride, i, load<float>(packet + w::z_t));
    // A run of bytes, so copied whole and not through put(). With 3 extra bytes, point 2 starts at
    // byte 6 when packed, and at byte 80 with a stride of 40.
    if (!b.extra_bytes.empty() && extra_bytes_ > 0)
        std::memcpy(b.extra_bytes.data() + i * (b.record_stride != 0 ? b.record_stride : extra_bytes_),
                    p.extra_bytes.data(), extra_bytes_);
}

}  // namespace tavrine
