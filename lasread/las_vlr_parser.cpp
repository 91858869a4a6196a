/*
 * Reads what lies between the public header and the points, and for LAS 1.4 the extended records,
 * then leaves the stream at the first point. read_vlrs consumes the records and hands on
 * vlr_bytes, the bytes of those it kept; read_user_data_after_header takes the bytes left over;
 * read_evlrs jumps away and back. All of them work on one header, whose counts and offset are
 * lowered as records are taken out. Compression and tiling records become structures of their own,
 * while projection and LAS records are decoded by interpret_record and also stay in the lists.
 */
#include "lasread/las_vlr_parser.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>

#include "lasread/compression_record_parser.h"

namespace tavrine {

namespace {

constexpr std::string_view kCompressionUserId = "zorvin encoded";
constexpr std::string_view kProductUserId = "Vellorin";
constexpr std::string_view kTileUserId = "vellorin tile";
constexpr std::string_view kProjectionUserId = "LASF_Projection";
constexpr std::string_view kSpecUserId = "LASF_Spec";

// Reads `size` bytes into `out`. The buffer grows block by block as the data
// actually arrives, so a length that lies about the file never allocates more
// than the file holds plus one block. Throws EndOfData on a short read.
void read_payload(ByteStreamIn& stream, uint64_t size, std::vector<uint8_t>& out) {
    // A size of 2.5 MiB is read in blocks of 1, 1 and 0.5 MiB. The block size also keeps the
    // length passed to read_bytes within 32 bits.
    constexpr uint64_t kBlock = uint64_t{1} << 20;
    out.clear();
    while (out.size() < size) {
        const size_t start = out.size();
        const uint64_t block = std::min(kBlock, size - start);
        out.resize(start + static_cast<size_t>(block));
        stream.read_bytes(out.data() + start, static_cast<uint32_t>(block));
    }
}

// Reads up to `size` bytes, stopping quietly where the data ends.
std::vector<uint8_t> read_available(ByteStreamIn& stream, uint32_t size) {
    // The whole size is reserved at once, so callers keep it small: a 16-bit record length, or at
    // most CompressionRecordParser::kMaxPayloadSize, 393244 bytes. A short result is no error
    // here; the compression parser names the field it lacks.
    std::vector<uint8_t> bytes;
    bytes.reserve(size);
    try {
        while (bytes.size() < size) bytes.push_back(static_cast<uint8_t>(stream.read_byte()));
    } catch (const EndOfData&) {
    }
    return bytes;
}

// Little-endian whatever the byte order of the machine: bytes 0x34 0x12 give 0x1234. Two bytes
// must be readable at p.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

template <typename T>
bool read_le(ByteStreamIn& stream, T& value) {
    // Only these two widths have a getter below. Without the check a 2-byte type would compile and
    // have 8 bytes written into it.
    static_assert(sizeof(T) == 4 || sizeof(T) == 8);
    try {
        if constexpr (sizeof(T) == 4)
            stream.read_u32_le(&value);
        else
            stream.read_u64_le(&value);
    } catch (const EndOfData&) {
        return false;
    }
    return true;
}

// Each failed read names the field with the value it holds at that moment:
// the new record's zero, since values are assigned only once read whole.
bool read_tiling(ByteStreamIn& stream, LasTilingInfo& tiling, MessageSink& messages) {
    // Three 32-bit words and four floats make 28 bytes, the length both callers insist on before
    // calling.
    uint32_t u = 0;
    float f = 0;
    if (!read_le(stream, u)) {
        messages.format_line("ERROR: reading vlr_lastiling->level %u", tiling.level);
        return false;
    }
    tiling.level = u;
    if (!read_le(stream, u)) {
        messages.format_line("ERROR: reading vlr_lastiling->level_index %u", tiling.level_index);
        return false;
    }
    tiling.level_index = u;
    if (!read_le(stream, u)) {
        messages.format_line("ERROR: reading vlr_lastiling->implicit_levels %u", tiling.implicit_levels());
        return false;
    }
    tiling.implicit_levels_word = u;
    struct FloatField {
        // Member and printed name stand side by side, so that one loop can read the floats; the
        // order of kFloats must be the order in the file.
        float LasTilingInfo::*field;
        const char* name;
    };
    static constexpr FloatField kFloats[] = {{&LasTilingInfo::min_x, "min_x"},
                                             {&LasTilingInfo::max_x, "max_x"},
                                             {&LasTilingInfo::min_y, "min_y"},
                                             {&LasTilingInfo::max_y, "max_y"}};
    for (const FloatField& field : kFloats) {
        if (!read_le(stream, u)) {
            messages.format_line("ERROR: reading vlr_lastiling->%s %g", field.name,
                                 static_cast<double>(tiling.*field.field));
            return false;
        }
        // The four bytes are the float's bit pattern. memcpy moves them unchanged, where a cast
        // would convert the integer's value and turn 0x3F800000 into about 1.07e9 instead of 1.0.
        std::memcpy(&f, &u, 4);
        tiling.*field.field = f;
    }
    return true;
}

bool read_original(ByteStreamIn& stream, LasOriginalInfo& original, MessageSink& messages) {
    // One count, 15 counts by return and six doubles: 8 + 120 + 48 = 176 bytes, the length
    // read_vlrs checks for.
    uint64_t u = 0;
    if (!read_le(stream, u)) {
        messages.format_line("ERROR: reading vlr_lasoriginal->number_of_point_records %u",
                             static_cast<uint32_t>(original.number_of_point_records));
        return false;
    }
    original.number_of_point_records = u;
    for (int i = 0; i < 15; ++i) {
        if (!read_le(stream, u)) {
            messages.format_line("ERROR: reading vlr_lasoriginal->number_of_points_by_return[%d] %u", i,
                                 static_cast<uint32_t>(original.number_of_points_by_return[i]));
            return false;
        }
        original.number_of_points_by_return[i] = u;
    }
    // File order is min before max; in memory max comes first, as in the header.
    struct DoubleField {
        double LasOriginalInfo::*field;
        const char* name;
    };
    static constexpr DoubleField kDoubles[] = {
        {&LasOriginalInfo::min_x, "min_x"}, {&LasOriginalInfo::max_x, "max_x"},
        {&LasOriginalInfo::min_y, "min_y"}, {&LasOriginalInfo::max_y, "max_y"},
        {&LasOriginalInfo::min_z, "min_z"}, {&LasOriginalInfo::max_z, "max_z"}};
    for (const DoubleField& field : kDoubles) {
        if (!read_le(stream, u)) {
            messages.format_line("ERROR: reading vlr_lasoriginal->%s %g", field.name, original.*field.field);
            return false;
        }
        double d;
        std::memcpy(&d, &u, 8);
        original.*field.field = d;
    }
    return true;
}

void decode_geo_keys(LasHeader& header, std::span<const uint8_t> data, MessageSink& messages) {
    // Too short for the directory header: left undecoded.
    if (data.size() < 8) return;
    if (header.vlr_geo_keys)
        messages.line("WARNING: variable length records contain more than one GeoKeyDirectoryTag");
    auto keys = std::make_unique<LasGeoKeys>();
    keys->key_directory_version = le16(data.data());
    keys->key_revision = le16(data.data() + 2);
    keys->minor_revision = le16(data.data() + 4);
    keys->number_of_keys = le16(data.data() + 6);
    // Unexpected version numbers are reported, and the keys are decoded all the same.
    if (keys->key_directory_version != 1)
        messages.format_line("WARNING: wrong vlr_geo_keys->key_directory_version: %d != 1",
                             keys->key_directory_version);
    if (keys->key_revision != 1)
        messages.format_line("WARNING: wrong vlr_geo_keys->key_revision: %d != 1", keys->key_revision);
    if (keys->minor_revision != 0)
        messages.format_line("WARNING: wrong vlr_geo_keys->minor_revision: %d != 0", keys->minor_revision);
    // Only the entries the payload really holds.
    const size_t count = std::min<size_t>(keys->number_of_keys, (data.size() - 8) / 8);
    // With 5 keys announced in a payload of 28 bytes, (28 - 8) / 8 leaves 2 entries.
    // number_of_keys keeps the announced 5, so loops over the entries must go by the vector's
    // size.
    header.vlr_geo_key_entries.resize(count);
    for (size_t k = 0; k < count; ++k) {
        const uint8_t* p = data.data() + 8 + 8 * k;
        header.vlr_geo_key_entries[k] = {le16(p), le16(p + 2), le16(p + 4), le16(p + 6)};
    }
    // A second directory gets the warning above and then replaces the first, both here and in
    // vlr_geo_key_entries.
    header.vlr_geo_keys = std::move(keys);
}

void decode_extra_bytes(LasHeader& header, std::span<const uint8_t> data) {
    // All four members are emptied first, so a second record of this kind replaces the earlier
    // one, and a payload without a whole descriptor leaves no old values behind.
    header.extra_attribute_count = 0;
    header.extra_attribute_descriptors.clear();
    header.extra_attribute_offsets.clear();
    header.extra_attribute_sizes.clear();
    // An incomplete last descriptor is ignored.
    const size_t n = data.size() / sizeof(LasExtraBytesDescriptor);
    if (n == 0) return;
    header.extra_attribute_descriptors.resize(n);
    // Copied as raw bytes, so LasExtraBytesDescriptor must have exactly the layout of the record.
    std::memcpy(header.extra_attribute_descriptors.data(), data.data(), n * sizeof(LasExtraBytesDescriptor));
    header.extra_attribute_offsets.resize(n);
    header.extra_attribute_sizes.resize(n);
    // Types 1-10 are single values of these sizes; 11-20 pairs, 21-30 triples.
    static constexpr int32_t kBase[10] = {1, 1, 2, 2, 4, 4, 8, 8, 4, 8};
    for (size_t j = 0; j < n; ++j) {
        const LasExtraBytesDescriptor& d = header.extra_attribute_descriptors[j];
        // Type 23 has table index 22 % 10 = 2, so 2 bytes, times 22 / 10 + 1 = 3, which makes 6.
        // Type 0 is tested first because it has no valid index; its options value is taken as the
        // size in bytes.
        const int32_t size = d.data_type == 0 ? d.options : kBase[(d.data_type - 1) % 10] * ((d.data_type - 1) / 10 + 1);
        header.extra_attribute_sizes[j] = size;
        // Each offset is the end of the attribute before it: sizes 2, 6 and 4 give offsets 0, 2
        // and 8.
        header.extra_attribute_offsets[j] =
            j == 0 ? 0 : header.extra_attribute_offsets[j - 1] + header.extra_attribute_sizes[j - 1];
    }
    header.extra_attribute_count = static_cast<int32_t>(n);
}

// The interpretation that VLRs and EVLRs share: projection and LAS records.
void interpret_record(LasHeader& header, std::string_view user_id, uint16_t record_id,
                      std::span<const uint8_t> data, bool extended, MessageSink& messages) {
    if (user_id == kProjectionUserId) {
        if (data.empty()) {
            // The missing payload is reported for ordinary records only; an empty extended one is
            // passed over silently.
            if (!extended)
                messages.line("WARNING: no payload for LASF_Projection (not specification-conform).");
            return;
        }
        if (record_id == 34735) {
            decode_geo_keys(header, data, messages);
        } else if (record_id == 34736) {
            if (!header.vlr_geo_f64_params.empty())
                messages.line("WARNING: variable length records contain more than one GeoF64ParamsTag");
            // Whole doubles only: a payload of 20 bytes gives 2 values, and its last 4 bytes are
            // dropped.
            header.vlr_geo_f64_params.resize(data.size() / 8);
            std::memcpy(header.vlr_geo_f64_params.data(), data.data(), header.vlr_geo_f64_params.size() * 8);
        } else if (record_id == 34737) {
            if (!header.vlr_geo_ascii_params.empty())
                messages.line("WARNING: variable length records contain more than one GeoAsciiParamsTag");
            header.vlr_geo_ascii_params.assign(reinterpret_cast<const char*>(data.data()), data.size());
        }
        return;
    }
    if (user_id == kSpecUserId) {
        if (data.empty()) {
            if (!extended) messages.line("WARNING: no payload for LASF_Spec (not specification-conform).");
            return;
        }
        if (record_id == 0) {
            if (header.vlr_classification)
                messages.line("WARNING: variable length records contain more than one ClassificationLookup");
            // Each record gets a new, value-initialized table, so a payload shorter than 256
            // entries leaves the rest at their defaults. The min below keeps a longer one from
            // writing past the table.
            auto table = std::make_unique<std::array<LasClassificationEntry, 256>>();
            std::memcpy(table->data(), data.data(), std::min(data.size(), sizeof(*table)));
            header.vlr_classification = std::move(table);
        } else if (record_id == 4) {
            decode_extra_bytes(header, data);
        } else if (record_id >= 100 && record_id <= 354) {
            // Ids 100 to 354 become 1 to 255, so the largest still fits the array of 256, and slot
            // 0 is not filled here.
            const int index = record_id - 99;
            if (!header.vlr_wave_packet_descr)
                header.vlr_wave_packet_descr =
                    std::make_unique<std::array<std::unique_ptr<LasWavePacketDescriptor>, 256>>();
            auto& entry = (*header.vlr_wave_packet_descr)[static_cast<size_t>(index)];
            if (entry)
                messages.format_line("WARNING: %s defines wave packet descr %d more than once",
                                     extended ? "extended variable length records" : "variable length records", index);
            // A repeated index replaces the earlier descriptor. A payload longer than the
            // descriptor is cut, a shorter one fills only its beginning.
            entry = std::make_unique<LasWavePacketDescriptor>();
            std::memcpy(entry->bytes, data.data(), std::min(data.size(), sizeof(entry->bytes)));
        }
    }
}

bool parse_compression(std::span<const uint8_t> payload, LasHeader& header, MessageSink& messages) {
    // The header owns the descriptor before it is parsed, so a failed parse leaves a partly filled
    // one there. A second compression record replaces the first.
    header.compression = std::make_unique<CompressionDescriptor>();
    return CompressionRecordParser::parse(payload, *header.compression, messages);
}

// A. The records between the header and the point data.
bool read_vlrs(ByteStreamIn& stream, LasHeader& header, int64_t& vlr_bytes, MessageSink& messages) {
    const uint32_t announced = header.number_of_variable_length_records;
    // The list grows as records are read; the loop is bounded by the bytes
    // before the point data, whatever count the header announces.
    header.vlrs.reserve(std::min<uint32_t>(announced, 64));
    auto remaining = [&] {
        // Bytes left for further records. The offset check in LasHeaderParser makes this start at
        // 0 or more, and the two length tests in the loop keep it from going negative.
        return static_cast<int64_t>(header.offset_to_point_data) - header.header_size - vlr_bytes;
    };
    uint32_t i = 0;
    while (i < header.number_of_variable_length_records) {
        // The fixed part of a record is 2 + 16 + 2 + 2 + 32 = 54 bytes. Too little room is no
        // error: the count is lowered to the records kept, and the bytes left over are later read
        // as user data.
        if (remaining() < 54) {
            messages.format_line(
                "WARNING: only %lld bytes until point block after reading %u of %u vlrs. skipping remaining vlrs ...",
                static_cast<long long>(remaining()), i, header.number_of_variable_length_records);
            header.number_of_variable_length_records = i;
            break;
        }
        LasVlr vlr;
        // Set just before each read, so that the one catch below can name the field that was cut
        // off.
        const char* failed = nullptr;
        try {
            failed = "reserved";
            stream.read_u16_le(&vlr.reserved);
            failed = "user_id";
            stream.read_bytes(reinterpret_cast<uint8_t*>(vlr.user_id), 16);
            failed = "record_id";
            stream.read_u16_le(&vlr.record_id);
            failed = "record_length_after_header";
            stream.read_u16_le(&vlr.record_length_after_header);
            failed = "description";
            stream.read_bytes(reinterpret_cast<uint8_t*>(vlr.description), 32);
        } catch (const EndOfData&) {
            messages.format_line("ERROR: reading header.vlrs[%u].%s", i, failed);
            return false;
        }
        vlr_bytes += 54;
        if (remaining() < vlr.record_length_after_header) {
            messages.format_line(
                "WARNING: only %lld bytes until point block when trying to read %d bytes into header.vlrs[%u].data",
                static_cast<long long>(remaining()), vlr.record_length_after_header, i);
            // Less than the 16-bit length it was compared with and not negative, so it fits. The
            // record now counts as this short, which keeps its payload from reaching into the
            // point data.
            vlr.record_length_after_header = static_cast<uint16_t>(remaining());
        }

        const std::string_view user_id = user_id_text(vlr.user_id);
        const uint16_t length = vlr.record_length_after_header;
        if (length != 0) {
            if (user_id == kCompressionUserId) {
                // One block of exactly the record's length keeps the stream in
                // step with the byte accounting, whatever the payload claims.
                const std::vector<uint8_t> payload = read_available(stream, length);
                // A payload cut short by the end of the file is passed on as it is; the parser
                // then reports the field it misses.
                if (!parse_compression(payload, header, messages)) return false;
            } else if ((user_id == kProductUserId && vlr.record_id == 10) || user_id == kTileUserId) {
                header.vlr_lastiling = std::make_unique<LasTilingInfo>();
                // Another length is refused: read_tiling takes exactly 28 bytes, and the stream
                // would no longer stand at the end of the record.
                if (length != 28) {
                    messages.format_line("ERROR: record_length_after_header of VLR %.*s (%d) is %d instead of 28",
                                         static_cast<int>(user_id.size()), user_id.data(), vlr.record_id, length);
                    return false;
                }
                if (!read_tiling(stream, *header.vlr_lastiling, messages)) return false;
            } else if (user_id == kProductUserId && vlr.record_id == 20) {
                header.vlr_lasoriginal = std::make_unique<LasOriginalInfo>();
                if (length != 176) {
                    messages.format_line("ERROR: record_length_after_header of VLR %.*s (%d) is %d instead of 176",
                                         static_cast<int>(user_id.size()), user_id.data(), vlr.record_id, length);
                    return false;
                }
                if (!read_original(stream, *header.vlr_lasoriginal, messages)) return false;
            } else {
                try {
                    read_payload(stream, length, vlr.data);
                } catch (const EndOfData&) {
                    messages.format_line("ERROR: reading %d bytes of data into header.vlrs[%u].data", length, i);
                    return false;
                }
            }
        }
        vlr_bytes += length;

        // Records decoded above left vlr.data empty, and their user ids match neither of those
        // tested in interpret_record, so the call does nothing for them.
        interpret_record(header, user_id, vlr.record_id, vlr.data, false, messages);
        // Product records with ids from 2000 up stay in the list, like those of other owners.
        const bool remove = user_id == kCompressionUserId || user_id == kTileUserId ||
                            (user_id == kProductUserId && vlr.record_id < 2000);
        if (remove) {
            // The header then describes the file as if the record were not there.
            header.offset_to_point_data -= 54u + length;
            // Offset and vlr_bytes drop by the same amount, so remaining() does not change. With
            // header_size 227, offset 500 and a removed record of 54 + 46 bytes, the offset
            // becomes 400, vlr_bytes returns to 0, and 173 bytes remain. The offset then no longer
            // tells where the points lie in the file; the stream's position does.
            vlr_bytes -= 54 + length;
            header.number_of_variable_length_records -= 1;
        } else {
            header.vlrs.push_back(std::move(vlr));
            // Either this index grows or the count above shrinks, so the loop makes at most as
            // many passes as records were announced.
            i += 1;
        }
    }
    return true;
}

// B. Whatever lies between the last record and the point data.
bool read_user_data_after_header(ByteStreamIn& stream, LasHeader& header, int64_t vlr_bytes,
                                 MessageSink& messages) {
    // The same sum as remaining() in read_vlrs after its last record, so it is not negative.
    // Reading these bytes brings the stream to the first point.
    const int64_t size = static_cast<int64_t>(header.offset_to_point_data) - header.header_size - vlr_bytes;
    header.user_data_after_header_size = static_cast<uint32_t>(size);
    if (size <= 0) return true;
    try {
        read_payload(stream, static_cast<uint64_t>(size), header.user_data_after_header);
    } catch (const EndOfData&) {
        messages.format_line("ERROR: reading %u bytes of data into header.user_data_after_header",
                             header.user_data_after_header_size);
        return false;
    }
    return true;
}

// C. The extended records after the point data, LAS 1.4 only.
bool read_evlrs(ByteStreamIn& stream, LasHeader& header, MessageSink& messages) {
    // Not an error, since the points come first in the file and can still be read. The header's
    // count stays as announced while evlrs stays empty.
    if (!stream.can_seek()) {
        messages.format_line("WARNING: cannot read the %u extended variable length records of this LAS %d.%d file "
                             "from a stream that cannot seek. skipping them ...",
                             header.number_of_extended_variable_length_records, header.version_major,
                             header.version_minor);
        return true;
    }
    // The first point, where read_user_data_after_header left the stream. The last seek returns
    // here, because point reading starts at the current position.
    const int64_t point_data = stream.position();
    // The file size bounds every count and length taken from the records.
    int64_t file_size = std::numeric_limits<int64_t>::max();
    if (stream.seek_from_end(0)) file_size = stream.position();
    const uint64_t start = header.start_of_first_extended_variable_length_record;
    // A start beyond the file is cut to its end, where the first read below fails with an error
    // naming evlrs[0].reserved. The comparison also keeps the cast to a signed value in range.
    stream.seek_to(start > static_cast<uint64_t>(file_size) ? file_size : static_cast<int64_t>(start));
    auto bytes_left = [&] { return std::max<int64_t>(0, file_size - stream.position()); };

    // The fixed part of an extended record is 2 + 16 + 2 + 8 + 32 = 60 bytes, so with 600 bytes
    // left room is reserved for 10 records at most, whatever count is announced.
    header.evlrs.reserve(std::min<uint64_t>(header.number_of_extended_variable_length_records,
                                            static_cast<uint64_t>(bytes_left()) / 60));
    uint32_t i = 0;
    while (i < header.number_of_extended_variable_length_records) {
        LasEvlr evlr;
        const char* failed = nullptr;
        try {
            failed = "reserved";
            stream.read_u16_le(&evlr.reserved);
            failed = "user_id";
            stream.read_bytes(reinterpret_cast<uint8_t*>(evlr.user_id), 16);
            failed = "record_id";
            stream.read_u16_le(&evlr.record_id);
            failed = "record_length_after_header";
            stream.read_u64_le(&evlr.record_length_after_header);
            failed = "description";
            stream.read_bytes(reinterpret_cast<uint8_t*>(evlr.description), 32);
        } catch (const EndOfData&) {
            messages.format_line("ERROR: reading header.evlrs[%u].%s", i, failed);
            return false;
        }

        const std::string_view user_id = user_id_text(evlr.user_id);
        const uint64_t length = evlr.record_length_after_header;
        const uint32_t length32 = static_cast<uint32_t>(length);
        if (length != 0) {
            if (user_id == kCompressionUserId) {
                // Noted before reading, since the step to the next record is counted from the
                // start of the payload, not from where reading stopped.
                const int64_t payload_start = stream.position();
                const std::vector<uint8_t> payload = read_available(
                    stream, static_cast<uint32_t>(std::min<uint64_t>(length, CompressionRecordParser::kMaxPayloadSize)));
                if (!parse_compression(payload, header, messages)) return false;
                // Step over what the descriptor does not use, to the next record.
                if (length > payload.size() &&
                    length <= static_cast<uint64_t>(file_size - payload_start))
                    stream.seek_to(payload_start + static_cast<int64_t>(length));
            } else if (user_id == kProductUserId && evlr.record_id == 10) {
                header.vlr_lastiling = std::make_unique<LasTilingInfo>();
                if (length != 28) {
                    messages.format_line("ERROR: record_length_after_header of EVLR %.*s (%d) is %u instead of 28",
                                         static_cast<int>(user_id.size()), user_id.data(), evlr.record_id, length32);
                    return false;
                }
                if (!read_tiling(stream, *header.vlr_lastiling, messages)) return false;
            } else {
                // Checked before allocating: a length the file cannot hold is
                // a failed read of this record, not a huge allocation.
                bool ok = length32 <= static_cast<uint64_t>(bytes_left());
                if (ok) {
                    try {
                        read_payload(stream, length32, evlr.data);
                    } catch (const EndOfData&) {
                        ok = false;
                    }
                }
                if (!ok) {
                    messages.format_line("ERROR: reading %u bytes of data into header.evlrs[%u].data", length32, i);
                    return false;
                }
            }
        }

        interpret_record(header, user_id, evlr.record_id, evlr.data, true, messages);
        // The record id plays no part here, unlike in read_vlrs, and a record under kTileUserId
        // stays in the list. offset_to_point_data is left alone, as these records do not lie
        // before the points.
        if (user_id == kCompressionUserId || user_id == kProductUserId) {
            header.number_of_extended_variable_length_records -= 1;
        } else {
            header.evlrs.push_back(std::move(evlr));
            i += 1;
        }
    }
    stream.seek_to(point_data);
    return true;
}

}  // namespace

bool LasVlrParser::parse(ByteStreamIn& stream, LasHeader& header, MessageSink& messages) {
    // The steps below depend on their order: each starts where the one before left the stream, and
    // the vlr_bytes counted by the first tells the second how much is left to read.
    int64_t vlr_bytes = 0;
    if (!read_vlrs(stream, header, vlr_bytes, messages)) return false;
    if (!read_user_data_after_header(stream, header, vlr_bytes, messages)) return false;
    if (header.version_major == 1 && header.version_minor >= 4 &&
        header.number_of_extended_variable_length_records != 0)
        return read_evlrs(stream, header, messages);
    return true;
}

}  // namespace tavrine
