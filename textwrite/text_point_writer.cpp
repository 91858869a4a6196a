/*
 * Formats points as lines of text, one column per parse string symbol, and sends them to a stream
 * or into a caller's TextBuffer. open settles what the lines depend on (coordinate formats,
 * separator, parse string, attribute offsets) and writes header lines; write_point then appends
 * columns to the current area, which make_room empties into the stream or enlarges. Another writer
 * can take over the settings with format_like and fill texts between format_into and
 * finish_formatting, which write_formatted of the opened writer puts out. A write error sticks
 * until the next open, and close reports it as -1.
 */
#include "textwrite/text_point_writer.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "las/information_record.h"
#include "las/las_vlr.h"
#include "las/printable.h"
#include "platform/file_stream.h"
#include "platform/name_rules.h"
#include "platform/text_encoding.h"
#include "textwrite/parse_string.h"
#include "textwrite/separators.h"

namespace tavrine {

namespace {

// Copies instead of casting the pointer, because record and point bytes need not be aligned for T.
// The value is taken in the machine's byte order, and the caller must know that sizeof(T) bytes
// are there.
template <typename T>
T load(const uint8_t* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// Bytes read for an extra attribute of this data type; 0 for a type that has
// no output rule (the 64-bit integers 7 and 8, and anything undefined).
size_t extra_value_size(uint8_t data_type) {
    // These sizes have to match the loads in write_extra_attribute. Its switch treats whatever it
    // does not list as a double, so a type without a rule must give 0 here and be turned away
    // before that.
    switch (data_type) {
        case 1: case 2: return 1;
        case 3: case 4: return 2;
        case 5: case 6: case 9: return 4;
        case 10: return 8;
        default: return 0;
    }
}

// The layout of formats 6-10 stores classes and returns whole; the item
// list says so also where a header's format number would not.
bool stores_whole_values(const LasHeader& header) {
    // An item list decides alone: without a POINT14 item the answer is false, whatever the format
    // number says.
    if (header.compression) {
        for (const CompressionItem& item : header.compression->items) {
            if (item.type == CompressionItem::POINT14) return true;
        }
        return false;
    }
    return header.point_data_format >= 6 && header.point_data_format <= 10;
}

// RFC 4180: a field holding the separator, a quote or a line end is quoted,
// and a quote inside it doubled.
void append_field(std::string& line, std::string_view name, char separator) {
    // With a comma as separator, height stays bare, a,b becomes "a,b" and 5" becomes "5""".
    if (name.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string_view::npos) {
        line += name;
        return;
    }
    line += '"';
    for (const char c : name) {
        if (c == '"') line += '"';
        line += c;
    }
    line += '"';
}

}  // namespace

// Starts with the writer's own buffer as the current area; format_into swaps the area for a
// caller's text and finish_formatting swaps it back.
TextPointWriter::TextPointWriter(MessageSink& messages)
    : messages_(&messages), output_(kOutputBufferSize), area_(output_.data()), area_size_(output_.size()) {}

// The result of this close is lost, so a caller that needs to learn of a failed write must call
// close itself.
TextPointWriter::~TextPointWriter() {
    if (stream_ != nullptr) close();
}

void TextPointWriter::set_pts(bool on) { pts_ = on; }

void TextPointWriter::set_ptx(bool on) { ptx_ = on; }

void TextPointWriter::set_csv(bool on) { csv_ = on; }

void TextPointWriter::set_stored_values(bool on) { stored_values_ = on; }

void TextPointWriter::set_line_end(std::string_view text) {
    // At most two bytes, because write_line_end reserves room for two and put does not check.
    assert(!text.empty() && text.size() <= 2);
    line_end_ = text;
}

// Creates the file and owns its handle until close. The header is kept by pointer and read again
// while points are written, so it must outlive the output. Null arguments are turned away before
// an output still open is closed, and so leave that output untouched; a refused name does not.
bool TextPointWriter::open(const char* file_name, const LasHeader* header,
                           std::optional<std::string_view> parse_string,
                           std::optional<std::string_view> separator_name) {
    if (file_name == nullptr) {
        messages_->line("ERROR: file name pointer is zero");
        return false;
    }
    if (header == nullptr) {
        messages_->line("ERROR: header pointer is zero");
        return false;
    }
    // A writer opened twice would otherwise lose its earlier file handle.
    if (stream_ != nullptr) close();
    if (const std::string refusal = platform::name_refusal(file_name); !refusal.empty()) {
        messages_->format_line("ERROR: cannot open file '%s': %s", printable(file_name).c_str(),
                               printable(refusal).c_str());
        return false;
    }
    // Binary: the line ends are written as CR LF by hand on every platform.
    std::FILE* stream = platform::open_file(platform::path_from_utf8(file_name), "wb");
    if (stream == nullptr) {
        messages_->format_line("ERROR: cannot open file '%s'", printable(file_name).c_str());
        return false;
    }
    stream_ = stream;
    owns_stream_ = true;
    header_ = header;
    return open_on_attached_stream(parse_string, separator_name);
}

// Writes to a stream the caller keeps: close flushes it but leaves it open. Where text mode
// translates line ends, the stream has to be in binary mode, or CR LF would come out as CR CR LF.
bool TextPointWriter::open(std::FILE* stream, const LasHeader* header,
                           std::optional<std::string_view> parse_string,
                           std::optional<std::string_view> separator_name) {
    if (stream == nullptr) {
        messages_->line("ERROR: file pointer is zero");
        return false;
    }
    if (header == nullptr) {
        messages_->line("ERROR: header pointer is zero");
        return false;
    }
    if (stream_ != nullptr) close();
    stream_ = stream;
    owns_stream_ = false;
    header_ = header;
    return open_on_attached_stream(parse_string, separator_name);
}

// On failure the stream stays attached: whatever header lines were written
// reach the file when the writer is closed or destroyed.
bool TextPointWriter::open_on_attached_stream(std::optional<std::string_view> parse_string,
                                              std::optional<std::string_view> separator_name) {
    fill_ = 0;
    bytes_flushed_ = 0;
    write_error_ = 0;
    warned_beyond_point_ = 0;
    // Worked out from the file's own scale and offset first, since apply_world_transform then
    // adjusts the decimals and turns the integer way off where it no longer holds.
    coordinate_formats_ = {coordinate_format(header_->x_scale_factor, header_->x_offset),
                           coordinate_format(header_->y_scale_factor, header_->y_offset),
                           coordinate_format(header_->z_scale_factor, header_->z_offset)};
    apply_world_transform();
    parse_string_.reset();
    if (parse_string) parse_string_.emplace(*parse_string);

    // CSV asks for stored values without set_stored_values. The layout must have them as well, so
    // points of format 3 print their plain fields either way.
    print_stored_ = (stored_values_ || csv_) && stores_whole_values(*header_);
    if (separator_name) {
        const std::optional<char> found = separator_character(*separator_name);
        if (!found) {
            messages_->format_line("ERROR: unknown seperator '%s'", printable(*separator_name).c_str());
            return false;
        }
        separator_ = *found;
        separator_name_ = *separator_name;
    } else if (csv_ && !pts_ && !ptx_) {
        separator_ = ',';
        separator_name_ = "comma";
    }

    // PTS wins when both are set. This step comes before the default below because a record of the
    // file may supply the parse string, and the default is only to fill a gap.
    if (pts_) {
        open_pts();
    } else if (ptx_) {
        open_ptx();
    }

    if (!parse_string_) {
        // The default columns follow the point format: 1 and 4 add the gps time, 2 the colours, 3
        // and 5 both.
        switch (header_->point_data_format) {
            case 1: case 4: parse_string_.emplace("xyzt"); break;
            case 2: parse_string_.emplace("xyzRGB"); break;
            case 3: case 5: parse_string_.emplace("xyztRGB"); break;
            default: parse_string_.emplace("xyz"); break;
        }
    }
    // Only printed axes count: with the parse string "zi" and a transform that leaves heights
    // alone, no point is transformed at all.
    transform_needed_ = false;
    for (size_t axis = 0; axis < 3; ++axis)
        if (transformed_axis_[axis] && parse_string_->find(static_cast<char>('x' + axis)) != std::string::npos)
            transform_needed_ = true;
    // Besides turning away unknown symbols this fills attribute_starts_, which the digit columns
    // read, so it has to pass before a point is written.
    if (!check_parse_string(*parse_string_)) return false;
    // Comes last, so that a rejected parse string leaves no line of names in the output.
    if (csv_ && !pts_ && !ptx_) write_column_names();
    return true;
}

// Names the columns in the order write_point fills them. The parse string "xi0" with a comma and
// an unnamed first attribute gives x,intensity,attribute_0.
void TextPointWriter::write_column_names() {
    std::string line;
    const std::string_view symbols = *parse_string_;
    for (size_t i = 0; i < symbols.size(); ++i) {
        if (i > 0) line += separator_;
        const char symbol = symbols[i];
        // One symbol stands for seven columns here, so separators go between its names as well.
        if (symbol == 'W') {
            const std::span<const std::string_view> names = wave_packet_column_names();
            for (size_t n = 0; n < names.size(); ++n) {
                if (n > 0) line += separator_;
                append_field(line, names[n], separator_);
            }
        } else if (symbol >= '0' && symbol <= '9') {
            // The name is the 32-byte field up to its first NUL.
            const size_t k = static_cast<size_t>(symbol - '0');
            std::string_view name;
            if (k < header_->extra_attribute_descriptors.size()) {
                const LasExtraBytesDescriptor& descriptor = header_->extra_attribute_descriptors[k];
                const std::string_view field(descriptor.name, sizeof(descriptor.name));
                name = field.substr(0, field.find('\0'));
            }
            append_field(line, name.empty() ? "attribute_" + std::to_string(k) : std::string(name), separator_);
        } else {
            append_field(line, column_name(symbol), separator_);
        }
    }
    put_long(line);
    write_line_end();
}

// put needs its whole text to fit in the room reserved, which a long line of names might not; each
// piece takes at most half a column's room and reserves for itself.
void TextPointWriter::put_long(std::string_view text) {
    constexpr size_t kPiece = kColumnRoom / 2;
    for (size_t at = 0; at < text.size(); at += kPiece) {
        const std::string_view piece = text.substr(at, kPiece);
        reserve(piece.size());
        put(piece);
    }
}

// Prefers the PTS record and falls back to the PTX one. Either can give the parse string, but only
// where the caller gave none or "original". A payload that is too short leaves the string unset,
// and the default for the point format applies afterwards.
void TextPointWriter::open_pts() {
    const char* record_name = "PTS";
    const LasVlr* record = find_information_record(*header_, kPtsRecordId);
    if (record == nullptr) {
        record_name = "PTX";
        record = find_information_record(*header_, kPtxRecordId);
    }
    if (record == nullptr) {
        messages_->line("WARNING: found no VLR with PTS or PTX info.");
    } else if (!parse_string_ || *parse_string_ == "original") {
        parse_string_.reset();
        const size_t size = information_payload_size(*record);
        if (size >= kInformationMinimumPayload) {
            parse_string_.emplace(information_parse_string(*record));
        } else {
            messages_->format_line("WARNING: found VLR for %s with wrong payload size of %d.", record_name,
                                   static_cast<int>(size));
        }
    }
    write_count_line();
    warn_if_not_pts_form("PTS");
}

// The payload size must match exactly, as write_ptx_header reads at fixed positions without a
// check. Without such a record the output begins with a point count line in place of the ten
// header lines.
void TextPointWriter::open_ptx() {
    const LasVlr* record = find_information_record(*header_, kPtxRecordId);
    if (record != nullptr && information_payload_size(*record) == kPtxRecordPayload) {
        if (!parse_string_ || *parse_string_ == "original") parse_string_.emplace(information_parse_string(*record));
        write_ptx_header(record->data);
    } else {
        if (record == nullptr) {
            messages_->line("WARNING: found no VLR with PTX info.");
        } else {
            messages_->format_line("WARNING: found VLR for PTX with wrong payload size of %d.",
                                   static_cast<int>(information_payload_size(*record)));
        }
        messages_->line("         outputting PTS instead ...");
        write_count_line();
    }
    warn_if_not_pts_form("PTX");
}

// Only warns: the output goes ahead with the columns and the separator asked for. An unset parse
// string is passed over, because its default is chosen after this call.
void TextPointWriter::warn_if_not_pts_form(const char* mode_name) const {
    if (parse_string_ && !is_pts_form(*parse_string_)) {
        messages_->format_line("WARNING: the parse string for %s should be 'xyz', 'xyzi', 'xyziRGB', or 'xyzRGB'",
                               mode_name);
    }
    if (separator_ != ' ') {
        messages_->format_line("WARNING: the separator for %s should be 'space' not '%.*s'", mode_name,
                               static_cast<int>(separator_name_.size()), separator_name_.data());
    }
}

// A count set beforehand wins over the header's. Below minor version 4 the older count field is
// used, from 4 on the extended one. The line precedes the points, so its number is not compared
// with the points that follow.
void TextPointWriter::write_count_line() {
    reserve(kColumnRoom);
    if (count_line_points_) {
        put_integer(*count_line_points_);
    } else if (header_->version_minor < 4) {
        put_integer(header_->number_of_point_records);
    } else {
        put_integer(header_->extended_number_of_point_records);  // unsigned: 2^63 and more stay positive
    }
    put("       ");
    write_line_end();
}

// Reads the payload up to byte 272: two 4-byte counts at 32 and 40, then 28 doubles from 48 on, in
// four lines of three and four lines of four. Together with the two count lines that makes ten
// header lines.
void TextPointWriter::write_ptx_header(const std::vector<uint8_t>& payload) {
    constexpr size_t kColumnsAt = 32;
    constexpr size_t kRowsAt = 40;
    constexpr size_t kDoublesAt = 48;
    for (size_t at : {kColumnsAt, kRowsAt}) {
        reserve(kColumnRoom);
        put_integer(load<uint32_t>(payload.data() + at));
        put("     ");
        write_line_end();
    }
    // Position and three axes of three numbers, then the matrix in rows of four.
    size_t at = kDoublesAt;
    for (int line = 0; line < 8; ++line) {
        const int numbers = line < 4 ? 3 : 4;
        for (int n = 0; n < numbers; ++n) {
            reserve(kColumnRoom);
            if (n > 0) put(' ');
            fill_ += format_general(number_text(), load<double>(payload.data() + at));
            at += sizeof(double);
        }
        write_line_end();
    }
}

// Stops at the first symbol that cannot be printed. The digit 2 needs at least three extra
// attributes, both by the header's count and in its list of offsets; the offset is noted here so
// that write_extra_attribute finds it by index.
bool TextPointWriter::check_parse_string(std::string_view parse_string) {
    for (const char symbol : parse_string) {
        if (is_parse_letter(symbol)) continue;
        if (symbol >= '0' && symbol <= '9') {
            const int k = symbol - '0';
            const int32_t count = header_ != nullptr ? header_->extra_attribute_count : 0;
            if (k >= count || static_cast<size_t>(k) >= header_->extra_attribute_offsets.size()) {
                messages_->format_line("ERROR: extra attribute '%d' does not exist.", k);
                return false;
            }
            attribute_starts_[k] = header_->extra_attribute_offsets[k];
            continue;
        }
        messages_->format_line("ERROR: unknown symbol '%s' in parse string. valid are",
                               printable(std::string_view(&symbol, 1)).c_str());
        say_parse_symbol_help(*messages_);
        return false;
    }
    return true;
}

// Takes ownership of the transform; null removes it. The call belongs before open, which derives
// the decimals and the moved axes from it; a change while an output is open would leave these out
// of step.
void TextPointWriter::set_world_transform(std::unique_ptr<WorldTransform> transform, std::optional<int> decimals) {
    transform_ = std::move(transform);
    transform_decimals_ = decimals;
}

// Transformed coordinates are printed from their double value: the integer
// way of the file's own is for the file's own scale and offset.
void TextPointWriter::apply_world_transform() {
    // Cleared first, so that the axes of an earlier transform do not linger when there is none
    // now.
    transformed_axis_ = {};
    if (!transform_) return;
    for (size_t axis = 0; axis < 3; ++axis) {
        CoordinateFormat& format = coordinate_formats_[axis];
        if (transform_decimals_) format.decimals = *transform_decimals_;
        const bool moved = axis < 2 || transform_->transforms_height();
        // The trimmed form is marked by -1, so a shift must not be added to it. With 2 decimals a
        // shift of 5 gives 7, and one of -3 stops at 0; heights get no shift.
        if (moved && format.decimals != kTrimmedDecimals)
            format.decimals = std::max(0, format.decimals + (axis < 2 ? transform_->horizontal_decimal_shift() : 0));
        transformed_axis_[axis] = moved;
        // offset_units was counted at the former number of decimals, so a given number of decimals
        // rules out the integer way even on an axis that is not moved.
        if (moved || transform_decimals_) format.by_units = false;
    }
}

// Works out all three axes even if only one is printed, because apply takes them together. The
// result stays in transformed_ for the put_axis calls of the same point.
void TextPointWriter::transform_point(const LasPoint& point) {
    transformed_ = {header_->world_x(point.x), header_->world_y(point.y), header_->world_z(point.z)};
    transform_->apply(transformed_[0], transformed_[1], transformed_[2]);
}

// The member pointer names the header's conversion for this axis. It is needed only on an axis
// that is not transformed, as transformed_ holds the finished coordinate otherwise.
void TextPointWriter::put_axis(size_t axis, int32_t stored, double (LasHeader::*world)(int32_t) const) {
    if (transformed_axis_[axis]) [[unlikely]] {
        fill_ += format_coordinate_at(number_text(), transformed_[axis], coordinate_formats_[axis].decimals);
        return;
    }
    put_coordinate(coordinate_formats_[axis], stored, world);
}

// Needs an open stream or a text from format_into. Characters gather in the area first, so true
// means only that no write has failed so far; the point may reach the stream much later, and close
// gives the final word.
bool TextPointWriter::write_point(const LasPoint& point) {
    if (stream_ == nullptr && text_ == nullptr) return false;
    if (write_error_ != 0) return false;
    // Raised before the columns are written, so 'M' gives 1 for the first point and 'm', which
    // subtracts one, gives 0.
    ++p_count_;
    if (transform_needed_) transform_point(point);
    const std::string_view symbols = parse_string_ ? std::string_view(*parse_string_) : std::string_view();
    for (size_t i = 0; i < symbols.size(); ++i) {
        // This room has to cover the separator and the whole column, since write_column does not
        // reserve again, not even between the seven values of 'W'.
        reserve(kColumnRoom);
        if (i > 0) put(separator_);
        write_column(symbols[i], point);
    }
    write_line_end();
    return write_error_ == 0;
}

// Appends the text of one column and leaves separators to write_point. A column without text
// therefore keeps its place: "xsy" with a comma gives 1.00,,2.00.
void TextPointWriter::write_column(char symbol, const LasPoint& point) {
    switch (symbol) {
        case 'x': put_axis(0, point.x, &LasHeader::world_x); break;
        case 'y': put_axis(1, point.y, &LasHeader::world_y); break;
        case 'z': put_axis(2, point.z, &LasHeader::world_z); break;
        case 'X': put_integer(point.x); break;
        case 'Y': put_integer(point.y); break;
        case 'Z': put_integer(point.z); break;
        case 't': fill_ += format_fixed(number_text(), point.gps_time, 6); break;
        case 'i':
            if (pts_) {
                // Moves intensities of 0 to 4095 to the range -2048 to 2047.
                put_integer(static_cast<int>(point.intensity) - 2048);
            } else if (ptx_) {
                // Single precision on purpose: the float product differs from
                // the double one for a few intensities above 4095.
                const float fraction = static_cast<float>(point.intensity) * (1.0f / 4095.0f);
                // An intensity of 4095 gives "1"; 2048 gives about 0.50012, which three decimals
                // and trimming turn into "0.5".
                fill_ += format_fixed_trimmed(number_text(), static_cast<double>(fraction), 3);
            } else {
                put_integer(point.intensity);
            }
            break;
        case 'a': put_integer(point.scan_angle_rank); break;
        // The plain number has one digit while the extended one reaches 15; line_bytes_estimate
        // makes the same distinction by print_stored_.
        case 'r': put_integer(print_stored_ ? point.extended_return_number() : point.return_number()); break;
        case 'n': put_integer(print_stored_ ? point.extended_number_of_returns() : point.number_of_returns()); break;
        case 'd': put_integer(point.scan_direction_flag()); break;
        case 'e': put_integer(point.edge_of_flight_line()); break;
        case 'c': put_integer(print_stored_ ? point.extended_classification : point.classification_byte); break;
        case 'u': put_integer(point.user_data); break;
        case 'p': put_integer(point.point_source_ID); break;
        case 'R': put_integer(point.rgb[0]); break;
        case 'G': put_integer(point.rgb[1]); break;
        case 'B': put_integer(point.rgb[2]); break;
        case 'w': put_integer(point.wave_packet[wave_packet_field::descriptor_index]); break;
        case 'W': write_wave_packet(point); break;
        case 'M': put_integer(p_count_); break;
        case 'm': put_integer(p_count_ - 1); break;
        case '0': case '1': case '2': case '3': case '4':
        case '5': case '6': case '7': case '8': case '9':
            write_extra_attribute(symbol - '0', point);
            break;
        default: break;  // 's', and anything a failed check left behind: an empty column
    }
}

// The offset is the whole unsigned 64-bit value and the size unsigned: read
// as 32-bit signed numbers, offsets from 2^31 up would come out wrong.
void TextPointWriter::write_wave_packet(const LasPoint& point) {
    namespace f = wave_packet_field;
    const uint8_t* packet = point.wave_packet;
    put_integer(packet[f::descriptor_index]);
    put(separator_);
    put_integer(load<uint64_t>(packet + f::byte_offset_to_waveform_data));
    put(separator_);
    put_integer(load<uint32_t>(packet + f::waveform_packet_size));
    put(separator_);
    fill_ += format_general(number_text(), static_cast<double>(load<float>(packet + f::return_point_waveform_location)));
    for (size_t at : {f::x_t, f::y_t, f::z_t}) {
        put(separator_);
        // Fifteen digits show the float's own rounding: a stored 0.1 prints as 0.100000001490116,
        // where the six digits used for the location above would give 0.1.
        fill_ += format_general15(number_text(), static_cast<double>(load<float>(packet + at)));
    }
}

// An early return leaves the column empty but in place, as write_point has already put the
// separator. writes_points_silently repeats these checks to foresee the warnings, so the two have
// to change together.
void TextPointWriter::write_extra_attribute(int k, const LasPoint& point) {
    if (k >= header_->extra_attribute_count) return;
    if (static_cast<size_t>(k) >= header_->extra_attribute_descriptors.size()) return;
    const LasExtraBytesDescriptor& descriptor = header_->extra_attribute_descriptors[k];
    const size_t size = extra_value_size(descriptor.data_type);
    if (size == 0) [[unlikely]] {
        messages_->format_line("WARNING: extra attribute %d not (yet) implemented.", k);
        return;
    }
    // An Extra Bytes record may describe more bytes than the points carry.
    const int64_t start = attribute_starts_[k];
    // The smaller of the declared count and the bytes really held, so that neither a count too
    // high nor a short array leads to a read past the end.
    const int64_t available = std::min<int64_t>(point.extra_bytes_count, static_cast<int64_t>(point.extra_bytes.size()));
    // With 6 bytes available, a 4-byte value at 4 would end at 8 and is left out, while a 2-byte
    // one at 4 just fits.
    if (start < 0 || start + static_cast<int64_t>(size) > available) [[unlikely]] {
        // One bit per attribute limits this writer to a single message for each until the next
        // open; the ten possible digits fit in 16 bits.
        if ((warned_beyond_point_ & (1u << k)) == 0) {
            warned_beyond_point_ = static_cast<uint16_t>(warned_beyond_point_ | (1u << k));
            messages_->format_line(
                "WARNING: extra attribute %d '%s' lies beyond the %u extra bytes of the points. not written.", k,
                printable_field(descriptor.name, sizeof(descriptor.name)).c_str(), static_cast<unsigned>(available));
        }
        return;
    }
    const uint8_t* bytes = point.extra_bytes.data() + start;
    // A double holds each value of these types exactly, 32-bit integers and floats included, so
    // the detour loses nothing.
    double value = 0.0;
    switch (descriptor.data_type) {
        case 1: value = load<uint8_t>(bytes); break;
        case 2: value = load<int8_t>(bytes); break;
        case 3: value = load<uint16_t>(bytes); break;
        case 4: value = load<int16_t>(bytes); break;
        case 5: value = load<uint32_t>(bytes); break;
        case 6: value = load<int32_t>(bytes); break;
        case 9: value = load<float>(bytes); break;
        default: value = load<double>(bytes); break;  // 10
    }
    constexpr uint8_t kScaleBit = 0x08;
    constexpr uint8_t kOffsetBit = 0x10;
    // A raw 250 with scale 0.01 and offset 100 gives "102.5". The result is a double even for
    // integer types, and is printed with six significant digits.
    if ((descriptor.options & (kScaleBit | kOffsetBit)) != 0) {
        // Both numbers apply as soon as either bit is set.
        fill_ += format_general(number_text(), descriptor.offset[0] + descriptor.scale[0] * value);
        return;
    }
    // Unscaled integers are loaded again and printed in full, because six significant digits would
    // turn 1234567 into 1.23457e+06.
    switch (descriptor.data_type) {
        case 1: put_integer(load<uint8_t>(bytes)); break;
        case 2: put_integer(load<int8_t>(bytes)); break;
        case 3: put_integer(load<uint16_t>(bytes)); break;
        case 4: put_integer(load<int16_t>(bytes)); break;
        case 5: put_integer(load<uint32_t>(bytes)); break;  // unsigned: no negative values from 2^31 up
        case 6: put_integer(load<int32_t>(bytes)); break;
        default: fill_ += format_general(number_text(), value); break;  // 9 and 10
    }
}

// Decides once per axis whether coordinates can be printed from integers. Scale 0.01 with offset
// 1000 gives 2 decimals and 100000 offset units, so a stored 12345 prints from 112345 as
// "1123.45". Other scale factors, and offsets that are no whole number of units, go through the
// world value.
TextPointWriter::CoordinateFormat TextPointWriter::coordinate_format(double scale_factor, double offset) {
    CoordinateFormat format;
    format.decimals = coordinate_decimals(scale_factor);
    if (format.decimals != kTrimmedDecimals) {
        if (const std::optional<int64_t> units = offset_in_units(offset, format.decimals)) {
            format.by_units = true;
            format.offset_units = *units;
        }
    }
    return format;
}

// The same text either way (see offset_in_units); the integer way skips the
// world value and its conversion, the most of a coordinate's cost.
void TextPointWriter::put_coordinate(const CoordinateFormat& format, int32_t stored,
                                     double (LasHeader::*world)(int32_t) const) {
    if (format.by_units) [[likely]] {
        // Widened before adding, as a stored 32-bit value plus an offset of up to 2^40 units would
        // not fit in 32 bits.
        const int64_t units = int64_t{stored} + format.offset_units;
        // Only a value of 0 units takes its sign from the world value, which
        // may be a tiny negative one ("-0.00").
        const bool negative = units < 0 || (units == 0 && std::signbit((header_->*world)(stored)));
        fill_ += format_units(number_text(), units, format.decimals, negative);
        return;
    }
    fill_ += format_coordinate_at(number_text(), (header_->*world)(stored), format.decimals);
}

void TextPointWriter::write_line_end() {
    // Reserves for itself, because the last column may have used up its own room; two bytes are
    // the longest line end set_line_end allows.
    reserve(2);
    put(line_end_);
}

// Copies without a check, so the caller must have reserved at least text.size() bytes.
void TextPointWriter::put(std::string_view text) {
    std::memcpy(cursor(), text.data(), text.size());
    fill_ += text.size();
}

// Appends the digits at the current fill. The two small unsigned types take the short way of
// format_u16, whose fixed eight-byte store may run past the digits; only the digits count towards
// fill_. For other types to_chars returns the end of what it wrote, and fill_ is set from that
// pointer.
template <typename Integer>
void TextPointWriter::put_integer(Integer value) {
    if constexpr (std::is_same_v<Integer, uint16_t> || std::is_same_v<Integer, uint8_t>) {
        fill_ += format_u16(number_text(), value);
    } else {
        const std::to_chars_result result = std::to_chars(cursor(), area_ + area_size_, value);
        fill_ = static_cast<size_t>(result.ptr - area_);
    }
}

// After a failed write the rest of the output is dropped: bytes after a gap
// would only make a damaged file look whole.
void TextPointWriter::flush() {
    if (text_ != nullptr) return;  // the text is the output: nothing to hand over
    if (fill_ > 0 && stream_ != nullptr && write_error_ == 0) {
        // Cleared so that note_write_error sees only an error of this write.
        errno = 0;
        const size_t written = platform::write_to_stream(stream_, output_.data(), fill_);
        bytes_flushed_ += static_cast<int64_t>(written);
        if (written != fill_) note_write_error();
    }
    // Emptied after a failed write too, because the remaining columns of the line in progress
    // still need room.
    fill_ = 0;
}

// Has to leave at least the given room free after fill_. For a stream, emptying the buffer
// achieves that, so a request must not exceed the buffer's size; a text is enlarged instead, as
// its bytes have to stay.
void TextPointWriter::make_room(size_t room) {
    if (text_ == nullptr) {
        flush();
        return;
    }
    // Doubling keeps the copies of a text that outgrows its reservation to
    // about its own size in all.
    text_->set_size(fill_);
    // The size had to be declared just before, since reserve carries over only the declared bytes.
    // A text without any capacity starts at kOutputBufferSize, or at the room asked for if that is
    // larger.
    text_->reserve(std::max({text_->capacity() * 2, fill_ + room, kOutputBufferSize}));
    // reserve moves the text to a new block and frees the old one, so the area has to follow
    // before the next character is written.
    area_ = text_->data();
    area_size_ = text_->capacity();
}

// Estimates a line's length from the settings made by open, for sizing a text ahead. A figure too
// low costs a regrowth in make_room, not text. "xyz" at 0.01 without a transform gives 2 + 14 + 15
// + 15 = 46, separators included.
size_t TextPointWriter::line_bytes_estimate() const {
    size_t bytes = 2;  // CR LF
    const std::string_view symbols = parse_string_ ? std::string_view(*parse_string_) : std::string_view();
    for (size_t i = 0; i < symbols.size(); ++i) {
        size_t width = 0;
        switch (symbols[i]) {
            case 'x': case 'y': case 'z': {
                const auto axis = static_cast<size_t>(symbols[i] - 'x');
                const int decimals = coordinate_formats_[axis].decimals;
                // A sign and ten digits before the point (three for degrees,
                // "inf" for a point without a position); trimmed values can
                // carry up to fifteen decimals.
                const bool degrees = transformed_axis_[axis] && axis < 2 && transform_->horizontal_in_degrees();
                // 12 stands for the sign, ten digits and the point; 5 for the sign, three digits
                // and the point.
                width = decimals == kTrimmedDecimals ? 28 : (degrees ? 5 : 12) + static_cast<size_t>(decimals);
                break;
            }
            case 'X': case 'Y': case 'Z': case 'M': case 'm': width = 11; break;
            case 't': width = 18; break;
            case 'W': width = 100; break;
            case '0': case '1': case '2': case '3': case '4':
            case '5': case '6': case '7': case '8': case '9': width = 24; break;
            case 'r': case 'n': width = print_stored_ ? 2 : 1; break;  // stored returns reach 15
            case 'd': case 'e': width = 1; break;
            case 'a': case 'c': case 'u': case 'w': width = 4; break;
            default: width = 5; break;  // intensity, colours, source ID
        }
        bytes += width + (i > 0 ? 1 : 0);
    }
    return bytes;
}

// Tells whether write_extra_attribute would have no cause to warn about a point with these extra
// bytes. Warnings already given are not considered, so false can also come back where the message
// would no longer appear.
bool TextPointWriter::writes_points_silently(const LasPoint& point) const {
    if (header_ == nullptr || !parse_string_) return true;
    const int64_t available =
        std::min<int64_t>(point.extra_bytes_count, static_cast<int64_t>(point.extra_bytes.size()));
    for (const char symbol : *parse_string_) {
        if (symbol < '0' || symbol > '9') continue;
        const int k = symbol - '0';
        // A digit without an attribute or descriptor prints an empty column and no message, so it
        // counts as silent.
        if (k >= header_->extra_attribute_count) continue;
        if (static_cast<size_t>(k) >= header_->extra_attribute_descriptors.size()) continue;
        const size_t size = extra_value_size(header_->extra_attribute_descriptors[k].data_type);
        const int64_t start = attribute_starts_[k];
        if (size == 0 || start < 0 || start + static_cast<int64_t>(size) > available) return false;
    }
    return true;
}

// Takes over what open worked out, so that this writer formats lines as the prototype does,
// without a stream and without header lines. The header is shared by pointer and must outlive both
// writers, while the transform is cloned so that each applies its own.
void TextPointWriter::format_like(const TextPointWriter& prototype) {
    // Done first, because close clears header_ and parse_string_, which are then taken from the
    // prototype.
    if (stream_ != nullptr) close();
    header_ = prototype.header_;
    parse_string_ = prototype.parse_string_;
    pts_ = prototype.pts_;
    ptx_ = prototype.ptx_;
    csv_ = prototype.csv_;
    stored_values_ = prototype.stored_values_;
    print_stored_ = prototype.print_stored_;
    line_end_ = prototype.line_end_;
    separator_ = prototype.separator_;
    separator_name_ = prototype.separator_name_;
    attribute_starts_ = prototype.attribute_starts_;
    coordinate_formats_ = prototype.coordinate_formats_;
    // Attributes the prototype has already warned about being out of reach stay quiet here.
    warned_beyond_point_ = prototype.warned_beyond_point_;
    transform_ = prototype.transform_ ? prototype.transform_->clone() : nullptr;
    transform_decimals_ = prototype.transform_decimals_;
    transformed_axis_ = prototype.transformed_axis_;
    transform_needed_ = prototype.transform_needed_;
    finish_formatting();
    fill_ = 0;
}

// Directs the lines of write_point into the text until finish_formatting, which declares its final
// size; the text must stay alive until then. first_index is the number of points before this unit:
// at 1000 the first point prints 1001 for 'M' and 1000 for 'm'.
void TextPointWriter::format_into(TextBuffer& text, int64_t first_index) {
    if (text_ != nullptr) finish_formatting();
    // Has to run before text_ is set: flush does nothing while a text is being filled, and the
    // buffered bytes would be lost when fill_ restarts.
    flush();
    // Keeps the capacity, so a text used again starts with the room it had.
    text.clear();
    text_ = &text;
    area_ = text.data();
    area_size_ = text.capacity();
    fill_ = 0;
    p_count_ = first_index;
}

// Does nothing without a text in progress, so an extra call does no harm. The writer's own buffer
// was emptied when formatting began, which is why fill_ can restart at 0.
void TextPointWriter::finish_formatting() {
    if (text_ == nullptr) return;
    text_->set_size(fill_);
    text_ = nullptr;
    area_ = output_.data();
    area_size_ = output_.size();
    fill_ = 0;
}

// Puts out a text that was formatted apart. Units must be passed in the order of their points, as
// nothing here compares them, and their points are counted only once the whole text has been
// written.
bool TextPointWriter::write_formatted(std::span<const char> text, int64_t point_count) {
    if (stream_ == nullptr || write_error_ != 0) return false;
    // Header lines and points still in the buffer belong before this text.
    flush();
    if (write_error_ != 0) return false;
    // In pieces: the system copies a piece into its cache while the piece
    // is still in ours, where one write of a whole chunk's text (megabytes)
    // costs it several times more.
    constexpr size_t kPiece = size_t{128} << 10;
    for (size_t at = 0; at < text.size(); at += kPiece) {
        // A text of 300 KiB goes out as 128, 128 and 44 KiB.
        const size_t length = std::min(kPiece, text.size() - at);
        errno = 0;
        const size_t written = platform::write_to_stream(stream_, text.data() + at, length);
        bytes_flushed_ += static_cast<int64_t>(written);
        if (written != length) {
            note_write_error();
            return false;
        }
    }
    p_count_ += point_count;
    return true;
}

// A stream may fail without setting errno; the failure must not read as 0.
void TextPointWriter::note_write_error() {
    // The first error is kept; a later one does not replace it.
    if (write_error_ != 0) return;
    // Relies on the caller having set errno to 0 before the call that failed, or a value left from
    // earlier would be stored.
    write_error_ = errno != 0 ? errno : EIO;
}

// Returns the position reached in the stream, 0 if none was open, or -1 if a write failed since
// open. For a stream handed in by the caller the position also covers what stood before this
// output. Options such as set_csv remain for the next open; the header and the parse string do
// not.
int64_t TextPointWriter::close(bool /*update_npoints*/) {
    int64_t bytes = 0;
    if (stream_ != nullptr) {
        flush();
        errno = 0;
        // A full disk may show only when the library's own buffer is emptied, so this flush and
        // the fclose below are both checked.
        if (!platform::flush_stream(stream_)) note_write_error();
        // Asked before fclose, after which the stream may no longer be used.
        const int64_t position = platform::stream_position(stream_);
        // A pipe has no position; the bytes this writer handed over stand in.
        bytes = position >= 0 ? position : bytes_flushed_;
        if (owns_stream_) {
            errno = 0;
            if (std::fclose(stream_) != 0 && write_error_ == 0) write_error_ = errno != 0 ? errno : EIO;
        }
        if (write_error_ != 0) bytes = -1;
    }
    stream_ = nullptr;
    owns_stream_ = false;
    header_ = nullptr;
    parse_string_.reset();
    // The count moves over and starts anew, so 'M' begins at 1 again in the next output.
    npoints_ = p_count_;
    p_count_ = 0;
    return bytes;
}

}  // namespace tavrine
