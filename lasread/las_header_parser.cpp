/*
 * Reads the fixed part of a LAS header from a stream into a LasHeader and decides whether the file
 * can be used. The stream is read strictly forward, so the order of the reads is the file layout,
 * and the version and header_size decide how many bytes follow the common 227. Errors send a line
 * to the message sink and return false, leaving the header partly filled; warnings let parsing go
 * on. On success exactly header_size bytes have been consumed, so the stream stands right behind
 * the header.
 */
#include "lasread/las_header_parser.h"

#include <cmath>
#include <cstring>

#include "las/printable.h"

namespace tavrine {

namespace {

// Reads one field with the getter of its width. A short read prints
// "ERROR: reading header.<name>" and answers false.
bool read_field(ByteStreamIn& stream, void* dest, uint32_t width, const char* name, MessageSink& messages) {
    // The stream reports a short read by throwing EndOfData; it is caught here so that callers
    // deal only in true and false.
    try {
        // Only the width picks the getter, not the type: a double goes through the 8-byte getter
        // as a 64-bit integer does, and widths such as 1 or 32 are read as plain bytes.
        switch (width) {
            case 2: stream.read_u16_le(dest); break;
            case 4: stream.read_u32_le(dest); break;
            case 8: stream.read_u64_le(dest); break;
            default: stream.read_bytes(static_cast<uint8_t*>(dest), width); break;
        }
    } catch (const EndOfData&) {
        messages.format_line("ERROR: reading header.%s", name);
        return false;
    }
    return true;
}

// Expands to four arguments of read_field and needs locals named header and messages. For
// header_size it passes the address, 2 and the text "header_size". The width comes from the
// member's declaration, so changing a type in LasHeader changes how many bytes are read and shifts
// every field after it.
#define TAVRINE_FIELD(field) &header.field, sizeof header.field, #field, messages

// These fields add up to 227 bytes, the number that the size arithmetic in parse subtracts.
// Adding, dropping or swapping a read breaks all that follows. The bounds come as max before min
// for each axis.
bool read_legacy_fields(ByteStreamIn& stream, LasHeader& header, MessageSink& messages) {
    if (!read_field(stream, TAVRINE_FIELD(file_signature))) return false;
    if (!read_field(stream, TAVRINE_FIELD(file_source_id))) return false;
    if (!read_field(stream, TAVRINE_FIELD(global_encoding))) return false;
    if (!read_field(stream, TAVRINE_FIELD(project_ID_GUID_data_1))) return false;
    if (!read_field(stream, TAVRINE_FIELD(project_ID_GUID_data_2))) return false;
    if (!read_field(stream, TAVRINE_FIELD(project_ID_GUID_data_3))) return false;
    if (!read_field(stream, TAVRINE_FIELD(project_ID_GUID_data_4))) return false;
    if (!read_field(stream, TAVRINE_FIELD(version_major))) return false;
    if (!read_field(stream, TAVRINE_FIELD(version_minor))) return false;
    if (!read_field(stream, TAVRINE_FIELD(system_identifier))) return false;
    if (!read_field(stream, TAVRINE_FIELD(generating_software))) return false;
    if (!read_field(stream, TAVRINE_FIELD(file_creation_day))) return false;
    if (!read_field(stream, TAVRINE_FIELD(file_creation_year))) return false;
    if (!read_field(stream, TAVRINE_FIELD(header_size))) return false;
    if (!read_field(stream, TAVRINE_FIELD(offset_to_point_data))) return false;
    if (!read_field(stream, TAVRINE_FIELD(number_of_variable_length_records))) return false;
    if (!read_field(stream, TAVRINE_FIELD(point_data_format))) return false;
    if (!read_field(stream, TAVRINE_FIELD(point_data_record_length))) return false;
    if (!read_field(stream, TAVRINE_FIELD(number_of_point_records))) return false;
    for (int i = 0; i < 5; ++i) {
        // Read one by one, so that each count is converted on its own and the message can give the
        // index that was missing.
        try {
            stream.read_u32_le(&header.number_of_points_by_return[i]);
        } catch (const EndOfData&) {
            messages.format_line("ERROR: reading header.number_of_points_by_return %d", i);
            return false;
        }
    }
    if (!read_field(stream, TAVRINE_FIELD(x_scale_factor))) return false;
    if (!read_field(stream, TAVRINE_FIELD(y_scale_factor))) return false;
    if (!read_field(stream, TAVRINE_FIELD(z_scale_factor))) return false;
    if (!read_field(stream, TAVRINE_FIELD(x_offset))) return false;
    if (!read_field(stream, TAVRINE_FIELD(y_offset))) return false;
    if (!read_field(stream, TAVRINE_FIELD(z_offset))) return false;
    if (!read_field(stream, TAVRINE_FIELD(max_x))) return false;
    if (!read_field(stream, TAVRINE_FIELD(min_x))) return false;
    if (!read_field(stream, TAVRINE_FIELD(max_y))) return false;
    if (!read_field(stream, TAVRINE_FIELD(min_y))) return false;
    if (!read_field(stream, TAVRINE_FIELD(max_z))) return false;
    if (!read_field(stream, TAVRINE_FIELD(min_z))) return false;
    return true;
}

// Takes 140 bytes: 8 + 4 + 8, then 15 counts of 8. The waveform field must have been read before,
// so that these run from byte 235 to 375.
bool read_las14_fields(ByteStreamIn& stream, LasHeader& header, MessageSink& messages) {
    if (!read_field(stream, TAVRINE_FIELD(start_of_first_extended_variable_length_record))) return false;
    if (!read_field(stream, TAVRINE_FIELD(number_of_extended_variable_length_records))) return false;
    if (!read_field(stream, TAVRINE_FIELD(extended_number_of_point_records))) return false;
    // A legacy count of 0 stands for "see the 64-bit count" when that one
    // does not fit the legacy field.
    constexpr uint64_t kLegacyLimit = 0xFFFFFFFFu;
    // A legacy count that is not zero is never replaced. With 0 there, a 64-bit count of 1,000,000
    // is copied down, while 0xFFFFFFFF or more leaves the 0 in place.
    if (header.number_of_point_records == 0 && header.extended_number_of_point_records < kLegacyLimit)
        header.number_of_point_records = static_cast<uint32_t>(header.extended_number_of_point_records);
    for (int i = 0; i < 15; ++i) {
        try {
            stream.read_u64_le(&header.extended_number_of_points_by_return[i]);
        } catch (const EndOfData&) {
            messages.format_line("ERROR: reading header.extended_number_of_points_by_return[%d]", i);
            return false;
        }
        const uint64_t value = header.extended_number_of_points_by_return[i];
        // Only the first five returns have a legacy counter, so i < 5 must be tested before the
        // array is indexed.
        if (i < 5 && header.number_of_points_by_return[i] == 0 && value < kLegacyLimit)
            header.number_of_points_by_return[i] = static_cast<uint32_t>(value);
    }
    return true;
}

#undef TAVRINE_FIELD

// A scale of zero, NaN or infinity makes every coordinate meaningless; the
// file is read on all the same, and each says so in its own words.
void warn_if_unusable(char axis, double scale, MessageSink& messages) {
    // NaN compares unequal to zero and so falls through to the second test.
    if (scale == 0.0) {
        messages.format_line("WARNING: %c scale factor is zero.", axis);
    } else if (!std::isfinite(scale)) {
        messages.format_line("WARNING: %c scale factor is not a finite number.", axis);
    }
}

}  // namespace

bool LasHeaderParser::parse(ByteStreamIn& stream, LasHeader& header, MessageSink& messages) {
    // Clears what an earlier file left, decoded records included. Fields that this file's version
    // lacks then keep their defaults, such as an extended point count of 0 for LAS 1.2.
    header.reset();
    if (!read_legacy_fields(stream, header, messages)) return false;

    const bool is_version_1 = header.version_major == 1;
    // Signed: a header_size below the fixed part gives a negative size,
    // which the header size check below turns into an error.
    int32_t user_data_in_header_size = static_cast<int32_t>(header.header_size) - 227;
    if (is_version_1 && header.version_minor >= 3) {
        // A 1.3 header of 230 bytes has no room for the 8-byte field, so it stays 0 and the 3
        // bytes past 227 become user data. One of 245 bytes has the field read and leaves 10.
        if (header.header_size < 235) {
            messages.format_line("WARNING: for LAS 1.%d header_size should at least be 235 but it is only %d",
                                 header.version_minor, header.header_size);
        } else {
            if (!read_field(stream, &header.start_of_waveform_data_packet_record, 8,
                            "start_of_waveform_data_packet_record", messages))
                return false;
            user_data_in_header_size = static_cast<int32_t>(header.header_size) - 235;
        }
    }
    // Not an else: a 1.4 header needs the waveform field above as well as these. Here a short
    // header is an error, since the 140 bytes would run into whatever follows it.
    if (is_version_1 && header.version_minor >= 4) {
        if (header.header_size < 375) {
            messages.format_line("ERROR: for LAS 1.%d header_size should at least be 375 but it is only %d",
                                 header.version_minor, header.header_size);
            return false;
        }
        if (!read_las14_fields(stream, header, messages)) return false;
        user_data_in_header_size = static_cast<int32_t>(header.header_size) - 375;
    }

    // Bytes between the known fields and header_size are kept as they are. They must be consumed
    // even if nobody uses them, or the stream would not stand at the header's end. header_size has
    // 16 bits, so at most 65308 bytes are allocated.
    if (header.header_size >= 227 && user_data_in_header_size > 0) {
        header.user_data_in_header_size = static_cast<uint32_t>(user_data_in_header_size);
        header.user_data_in_header.resize(header.user_data_in_header_size);
        try {
            stream.read_bytes(header.user_data_in_header.data(), header.user_data_in_header_size);
        } catch (const EndOfData&) {
            messages.format_line("ERROR: reading %d bytes of data into header.user_data_in_header",
                                 user_data_in_header_size);
            return false;
        }
    }

    // Judged only after the header bytes are consumed, so a file too short for its header gets a
    // reading error instead of this one.
    if (std::memcmp(header.file_signature, "LASF", 4) != 0) {
        messages.format_line("ERROR: wrong file signature '%s'",
                             printable_field(header.file_signature, sizeof header.file_signature).c_str());
        return false;
    }
    // An unknown version is only a warning: 1.5 has been read with the 1.4 layout, and a major
    // version other than 1 with the common 227 bytes and the rest as user data.
    if (!is_version_1 || header.version_minor > 4) {
        messages.format_line("WARNING: unknown version %d.%d (should be 1.0 or 1.1 or 1.2 or 1.3 or 1.4)",
                             header.version_major, header.version_minor);
    }
    // A header_size of 200 made the user data size -27, so that step was skipped and the file is
    // refused here.
    if (header.header_size < 227) {
        messages.format_line("ERROR: header size is %d but should be at least 227", header.header_size);
        return false;
    }
    // Equal values are fine and mean that nothing lies between header and points. Past this check
    // the difference of the two is never negative.
    if (header.offset_to_point_data < header.header_size) {
        messages.format_line("ERROR: offset to point data %u is smaller than header size %d",
                             header.offset_to_point_data, header.header_size);
        return false;
    }
    // These checks come after all the errors, so a refused file does not also get warnings about
    // its scales or box.
    warn_if_unusable('x', header.x_scale_factor, messages);
    warn_if_unusable('y', header.y_scale_factor, messages);
    warn_if_unusable('z', header.z_scale_factor, messages);
    // Written as "not (max >= min)" so that a NaN bound also makes the box invalid.
    if (!(header.max_x >= header.min_x) || !(header.max_y >= header.min_y) ||
        !(header.max_z >= header.min_z)) {
        // Equal bounds pass, so a box that is all zeros draws no warning. The line gives the three
        // minimums first, then the maximums.
        messages.format_line("WARNING: invalid bounding box [ %g %g %g / %g %g %g ]", header.min_x,
                             header.min_y, header.min_z, header.max_x, header.max_y, header.max_z);
    }
    return true;
}

}  // namespace tavrine

