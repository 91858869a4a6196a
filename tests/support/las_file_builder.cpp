/*
 * Writes a LAS file from field values, low byte first. build() makes the variable length records
 * and the point bytes before the header, because the header's offsets and counts derive from their
 * sizes. Optional fields overrule such derived values without moving any bytes, which lets a test
 * describe a damaged file. The point bytes come either from encode_point or, when point_data is
 * set, from bytes supplied ready-made, as for compressed points.
 */
#include "tests/support/las_file_builder.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "tests/support/little_endian_writer.h"

namespace tavrine {

namespace {

// False for formats 6 and up although they hold a time: encode_point writes it for them without
// asking.
bool has_gps_time(uint8_t format) { return format == 1 || (format >= 3 && format <= 5); }
bool has_rgb(uint8_t format) { return format == 2 || format == 3 || format == 5 || format == 7; }
bool has_rgbnir(uint8_t format) { return format == 8 || format == 10; }
bool has_wave_packet(uint8_t format) { return format == 4 || format == 5 || format == 9 || format == 10; }

// Bits 6 and 7 of the point data format mark compressed points; the layout
// of the record is that of the low six bits.
constexpr uint8_t kFormatMask = 0x3F;

// layout_minor separates the bytes written from the version claimed, so a header can name one
// version and have the shape of another.
uint8_t effective_layout(const LasFileBuilder& b) {
    if (b.layout_minor) return *b.layout_minor;
    return b.header.version_major == 1 ? b.header.version_minor : 2;
}

}  // namespace

LasFileBuilder::LasFileBuilder(uint8_t version_minor, uint8_t point_data_format) {
    header.version_minor = version_minor;
    header.point_data_format = point_data_format;
}

// Must agree with the fields build() writes per layout. Layout 3 adds one 8-byte offset to 227;
// layout 4 adds 140 more: 8 + 4 + 8 and fifteen 8-byte counts.
uint16_t LasFileBuilder::fixed_header_size(uint8_t layout) {
    if (layout >= 4) return 375;
    if (layout == 3) return 235;
    return 227;
}

// Gives 0 for an unknown format. Flag bits must be masked off by the caller.
uint16_t LasFileBuilder::base_point_size(uint8_t format) {
    static constexpr uint16_t kSizes[] = {20, 28, 26, 34, 57, 63, 30, 36, 38, 59, 67};
    return format < std::size(kSizes) ? kSizes[format] : 0;
}

uint16_t LasFileBuilder::effective_record_length() const {
    if (header.point_data_record_length) return *header.point_data_record_length;
    // The first point decides for all: format 3 with two extra bytes gives 34 + 2 = 36.
    const size_t extra = points.empty() ? 0 : points.front().extra_bytes.size();
    return static_cast<uint16_t>(base_point_size(header.point_data_format & kFormatMask) + extra);
}

uint64_t LasFileBuilder::effective_point_count() const {
    if (!point_data) return points.size();
    const uint16_t length = effective_record_length();
    // Only whole records count; a partial one at the end is left out. A length of 0 would divide
    // by zero.
    return length == 0 ? 0 : point_data->size() / length;
}

std::vector<uint8_t> LasFileBuilder::encode_point(const LasBuilderPoint& p, uint8_t format,
                                                  uint16_t record_length) {
    LittleEndianWriter w;
    w.i32(p.x).i32(p.y).i32(p.z).u16(p.intensity);
    if (format <= 5) {
        // The masks keep a large value from spilling into its neighbours. Return 2 of 3 gives 2 +
        // 24 = 26 with both flags clear.
        w.u8(static_cast<uint8_t>((p.return_number & 7) | ((p.number_of_returns & 7) << 3) |
                                  (p.scan_direction_flag << 6) | (p.edge_of_flight_line << 7)));
        w.u8(static_cast<uint8_t>((p.classification & 31) | (p.synthetic << 5) | (p.key_point << 6) |
                                  (p.withheld << 7)));
        w.i8(p.scan_angle_rank).u8(p.user_data).u16(p.point_source_ID);
        if (has_gps_time(format)) w.f64(p.gps_time);
    } else {
        // Formats from 6 on have four bits for each number, and the flags move to a byte of their
        // own, which leaves classification a full byte.
        w.u8(static_cast<uint8_t>((p.return_number & 15) | (p.number_of_returns << 4)));
        w.u8(static_cast<uint8_t>(p.synthetic | (p.key_point << 1) | (p.withheld << 2) | (p.overlap << 3) |
                                  ((p.scanner_channel & 3) << 4) | (p.scan_direction_flag << 6) |
                                  (p.edge_of_flight_line << 7)));
        w.u8(p.classification).u8(p.user_data).i16(p.scan_angle).u16(p.point_source_ID).f64(p.gps_time);
    }
    if (has_rgb(format) || has_rgbnir(format)) w.u16(p.red).u16(p.green).u16(p.blue);
    if (has_rgbnir(format)) w.u16(p.nir);
    if (has_wave_packet(format)) {
        w.u8(p.wave_packet_descriptor_index)
            .u64(p.byte_offset_to_waveform_data)
            .u32(p.waveform_packet_size)
            .f32(p.return_point_waveform_location)
            .f32(p.x_t)
            .f32(p.y_t)
            .f32(p.z_t);
    }
    std::vector<uint8_t> record = w.take();
    const size_t base = record.size();
    // Extra bytes are cut or padded with zeros to fit: with a base of 34 and a record length of
    // 36, two are kept. A record length below the base doesn't shorten the record.
    if (record_length > base) {
        record.resize(record_length, 0);
        const size_t n = std::min(p.extra_bytes.size(), record_length - base);
        std::copy_n(p.extra_bytes.begin(), n, record.begin() + static_cast<std::ptrdiff_t>(base));
    }
    return record;
}

std::vector<uint8_t> LasFileBuilder::compression_payload(const CompressionDescriptor& d) {
    LittleEndianWriter w;
    w.u16(d.compressor).u16(d.coder).u8(d.version_major).u8(d.version_minor).u16(d.version_revision);
    // num_items is written as given, not counted from the list, so the two can differ.
    w.u32(d.options).u32(d.chunk_size).i64(d.num_points).i64(d.num_bytes).u16(d.num_items);
    for (const CompressionItem& item : d.items)
        w.u16(static_cast<uint16_t>(item.type)).u16(item.size).u16(item.version);
    return w.take();
}

std::vector<uint8_t> LasFileBuilder::build() const {
    const LasBuilderHeader& h = header;
    const uint8_t layout = effective_layout(*this);
    const uint16_t fixed = fixed_header_size(layout);
    const uint16_t record_length = effective_record_length();

    std::vector<uint8_t> vlr_bytes;
    for (const LasBuilderVlr& v : vlrs) {
        LittleEndianWriter w;
        w.u16(v.reserved).text(v.user_id, 16).u16(v.record_id);
        // An overruled length changes only this field; the whole payload still follows.
        w.u16(v.record_length_after_header.value_or(static_cast<uint16_t>(v.payload.size())));
        w.text(v.description, 32).bytes(v.payload);
        vlr_bytes.insert(vlr_bytes.end(), w.data().begin(), w.data().end());
    }
    std::vector<uint8_t> point_bytes;
    if (point_data) {
        point_bytes = *point_data;
    } else {
        for (const LasBuilderPoint& p : points) {
            const std::vector<uint8_t> record =
                encode_point(p, static_cast<uint8_t>(h.point_data_format & kFormatMask), record_length);
            point_bytes.insert(point_bytes.end(), record.begin(), record.end());
        }
    }

    // User data inside the header counts towards header_size, while the data after the records
    // only moves the start of the points.
    const uint64_t header_bytes = fixed + user_data_in_header.size();
    const uint64_t points_start = header_bytes + vlr_bytes.size() + user_data_after_header.size();
    const uint64_t count = effective_point_count();
    // Such files carry their count in the extended field, so the 32-bit one defaults to 0.
    const bool legacy_zero = h.version_minor >= 4 && h.point_data_format >= 6;

    LittleEndianWriter w;
    w.text(h.file_signature, 4).u16(h.file_source_id).u16(h.global_encoding);
    w.u32(h.project_ID_GUID_data_1).u16(h.project_ID_GUID_data_2).u16(h.project_ID_GUID_data_3);
    w.bytes(h.project_ID_GUID_data_4).u8(h.version_major).u8(h.version_minor);
    w.text(h.system_identifier, 32).text(h.generating_software, 32);
    w.u16(h.file_creation_day).u16(h.file_creation_year);
    w.u16(h.header_size.value_or(static_cast<uint16_t>(header_bytes)));
    w.u32(h.offset_to_point_data.value_or(static_cast<uint32_t>(points_start)));
    w.u32(h.number_of_variable_length_records.value_or(static_cast<uint32_t>(vlrs.size())));
    w.u8(h.point_data_format).u16(record_length);
    w.u32(h.number_of_point_records.value_or(legacy_zero ? 0u : static_cast<uint32_t>(count)));
    for (uint32_t n : h.number_of_points_by_return) w.u32(n);
    w.f64(h.x_scale_factor).f64(h.y_scale_factor).f64(h.z_scale_factor);
    w.f64(h.x_offset).f64(h.y_offset).f64(h.z_offset);
    w.f64(h.max_x).f64(h.min_x).f64(h.max_y).f64(h.min_y).f64(h.max_z).f64(h.min_z);
    if (layout >= 3) w.u64(h.start_of_waveform_data_packet_record);
    if (layout >= 4) {
        // The extended records follow the point bytes directly; 0 says there are none.
        const uint64_t evlr_start = evlrs.empty() ? 0 : points_start + point_bytes.size();
        w.u64(h.start_of_first_extended_variable_length_record.value_or(evlr_start));
        w.u32(h.number_of_extended_variable_length_records.value_or(static_cast<uint32_t>(evlrs.size())));
        w.u64(h.extended_number_of_point_records.value_or(count));
        for (uint64_t n : h.extended_number_of_points_by_return) w.u64(n);
    }
    // This order is the one points_start was computed from.
    w.bytes(user_data_in_header).bytes(vlr_bytes).bytes(user_data_after_header).bytes(point_bytes);
    // These are written for every layout, though only layout 4 and up has header fields pointing
    // to them.
    for (const LasBuilderEvlr& e : evlrs) {
        w.u16(e.reserved).text(e.user_id, 16).u16(e.record_id);
        w.u64(e.record_length_after_header.value_or(e.payload.size()));
        w.text(e.description, 32).bytes(e.payload);
    }
    std::vector<uint8_t> file = w.take();
    // Cutting comes last, so the header still describes the full file. A limit beyond the end
    // changes nothing.
    if (truncate_at && *truncate_at < file.size()) file.resize(*truncate_at);
    return file;
}

bool LasFileBuilder::write(const std::string& path) const {
    const std::vector<uint8_t> file = build();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // fclose comes first so that the file is closed even after a short write, and its result
    // counts because buffered bytes may fail only then.
    return std::fclose(out) == 0 && written;
}

}  // namespace tavrine
