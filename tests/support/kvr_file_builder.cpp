/*
 * Turns points given as field values into a compressed file and reports where its parts landed.
 * build() first lays the points out as plain records, then measures the file without them to learn
 * where the point data starts, codes the records chunk by chunk and appends the chunk table.
 * LasFileBuilder then wraps the result in header and records. All item encoders write into one
 * shared ArithEncoder, so a point's items must be coded in the order of the item list.
 * Contradictory settings abort the test program instead of returning an error.
 */
#include "tests/support/kvr_file_builder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include "tests/support/arith_encoder.h"
#include "tests/support/byte_encoder_v1.h"
#include "tests/support/byte_encoder_v2.h"
#include "tests/support/gps_time11_encoder_v1.h"
#include "tests/support/gps_time11_encoder_v2.h"
#include "tests/support/point10_encoder_v1.h"
#include "tests/support/point10_encoder_v2.h"
#include "tests/support/rgb12_encoder_v1.h"
#include "tests/support/rgb12_encoder_v2.h"
#include "tests/support/wave_packet13_encoder_v1.h"

namespace tavrine {

namespace {

// The item encoders share no base class; this gives the builder one.
class ItemEncoder {
public:
    // Needed because the encoders are owned and deleted through pointers to this base.
    virtual ~ItemEncoder() = default;
    virtual void init(const uint8_t* item) = 0;
    virtual void write(const uint8_t* item) = 0;
};

template <typename Encoder>
class ItemEncoderOf final : public ItemEncoder {
public:
    // The wrapped encoder gets the caller's ArithEncoder by reference, so all items of a point end
    // up in the same coded stream.
    template <typename... Args>
    explicit ItemEncoderOf(ArithEncoder& encoder, Args... args) : encoder_(encoder, args...) {}
    // Any result of the wrapped init is dropped, as the interface returns void.
    void init(const uint8_t* item) override { encoder_.init(item); }
    void write(const uint8_t* item) override { encoder_.write(item); }

private:
    Encoder encoder_;
};

// Other versions give nullptr, which build() accepts only when there is no chunk to code.
template <typename V1, typename V2, typename... Args>
std::unique_ptr<ItemEncoder> by_version(uint16_t version, ArithEncoder& encoder, Args... args) {
    if (version == 1) return std::make_unique<ItemEncoderOf<V1>>(encoder, args...);
    if (version == 2) return std::make_unique<ItemEncoderOf<V2>>(encoder, args...);
    return nullptr;
}

std::unique_ptr<ItemEncoder> make_item_encoder(const CompressionItem& item, ArithEncoder& encoder) {
    switch (item.type) {
        case CompressionItem::BYTE:
            // The byte coder is the one item whose width varies, so it needs the size as well.
            return by_version<ByteEncoderV1, ByteEncoderV2>(item.version, encoder, uint32_t{item.size});
        case CompressionItem::POINT10:
            return by_version<Point10EncoderV1, Point10EncoderV2>(item.version, encoder);
        case CompressionItem::GPSTIME11:
            return by_version<GpsTime11EncoderV1, GpsTime11EncoderV2>(item.version, encoder);
        case CompressionItem::RGB12:
            return by_version<Rgb12EncoderV1, Rgb12EncoderV2>(item.version, encoder);
        case CompressionItem::WAVEPACKET13:
            if (item.version != 1) return nullptr;
            return std::make_unique<ItemEncoderOf<WavePacket13EncoderV1>>(encoder);
        default:
            return nullptr;
    }
}

[[noreturn]] void builder_error(const char* what) {
    std::fprintf(stderr, "KvrFileBuilder: %s\n", what);
    std::abort();
}

// Writes the low byte first. The cast to unsigned makes the shifts plain bit moves, so -1 becomes
// eight bytes of 0xFF.
void append_i64(std::vector<uint8_t>& out, int64_t value) {
    for (int shift = 0; shift < 64; shift += 8)
        out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> shift));
}

// Overwrites in place; the eight bytes from `at` on must already exist.
void patch_i64(std::vector<uint8_t>& out, size_t at, int64_t value) {
    for (int i = 0; i < 8; ++i) out[at + i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

constexpr uint16_t kCompressionRecordId = 1;  // any id: the user id marks the record

}  // namespace

KvrFileBuilder::KvrFileBuilder(uint8_t point_data_format, uint16_t version, uint8_t version_minor)
    : las(version_minor, point_data_format), item_version(version) {
    // An empty item list is the sign for build() to derive the items from the point format.
    descriptor.items.clear();
    descriptor.num_items = 0;
}

std::vector<CompressionItem> KvrFileBuilder::items_for(uint8_t point_data_format, uint16_t record_length,
                                                       uint16_t item_version) {
    CompressionDescriptor temporary;
    uint16_t count = 0;
    std::vector<CompressionItem> items;
    if (!temporary.setup(count, items, point_data_format, record_length, 0))
        builder_error("no item list for this point format");
    // setup() picks the items; their versions are replaced here by the one the test asked for.
    for (CompressionItem& item : items)
        item.version = item.type == CompressionItem::WAVEPACKET13 ? 1 : item_version;
    return items;
}

// The sequence of random draws is part of the result: adding, removing or reordering a below()
// call changes the points of every seed.
std::vector<LasBuilderPoint> KvrFileBuilder::walk_points(size_t count, uint32_t seed, size_t extra_bytes) {
    std::mt19937 random(seed);
    auto below = [&](uint32_t n) { return static_cast<int32_t>(random() % n); };
    std::vector<LasBuilderPoint> points;
    LasBuilderPoint p;
    p.x = 100000;
    p.y = -50000;
    p.z = 2000;
    p.gps_time = 1000.0;
    p.red = 200;
    p.green = 300;
    p.blue = 400;
    for (size_t i = 0; i < count; ++i) {
        // x steps run from -60 to 139 and so drift upwards, while y and z steps are centred near
        // zero. About one point in fifty also jumps by up to 2^19 either way.
        p.x += below(200) - 60;
        p.y += below(40) - 20;
        p.z += below(30) - 15;
        if (below(50) == 0) p.x += below(1 << 20) - (1 << 19);
        p.intensity = static_cast<uint16_t>(below(400) + 50);
        p.number_of_returns = static_cast<uint8_t>(1 + below(3));
        // Drawn after number_of_returns so that it never exceeds it.
        p.return_number = static_cast<uint8_t>(1 + below(p.number_of_returns));
        p.classification = static_cast<uint8_t>(below(4) == 0 ? 2 : 1);
        p.scan_angle_rank = static_cast<int8_t>(below(60) - 30);
        p.user_data = static_cast<uint8_t>(below(3));
        p.point_source_ID = static_cast<uint16_t>(7 + below(2));
        // Time moves on only at a first return; other returns repeat the time of the point before.
        if (p.return_number == 1) p.gps_time += 0.00001 * (1 + below(5));
        p.red = static_cast<uint16_t>(p.red + below(9) - 4);
        p.green = static_cast<uint16_t>(p.green + below(9) - 4);
        p.blue = static_cast<uint16_t>(p.blue + below(9) - 4);
        p.wave_packet_descriptor_index = static_cast<uint8_t>(1 + below(2));
        p.byte_offset_to_waveform_data += 256;
        p.waveform_packet_size = 256;
        p.return_point_waveform_location = static_cast<float>(below(1000)) * 0.5f;
        p.extra_bytes.resize(extra_bytes);
        // p lives across the loop, so b still holds the previous point's byte and about three in
        // four bytes repeat it.
        for (uint8_t& b : p.extra_bytes) b = static_cast<uint8_t>(below(4) == 0 ? below(256) : b);
        points.push_back(p);
    }
    return points;
}

KvrLayout KvrFileBuilder::build() const {
    const uint8_t format = las.header.point_data_format;
    const uint16_t record_length = las.effective_record_length();
    const auto point_count = static_cast<uint32_t>(las.points.size());

    CompressionDescriptor d;
    d.compressor = descriptor.compressor;
    d.coder = descriptor.coder;
    d.chunk_size = descriptor.chunk_size;
    d.options = descriptor.options;
    d.num_points = descriptor.num_points;
    d.num_bytes = descriptor.num_bytes;
    d.items = descriptor.items.empty() ? items_for(format, record_length, item_version) : descriptor.items;
    // A list set by the test keeps its own num_items, even one that disagrees with the list's
    // length.
    d.num_items = descriptor.items.empty() ? static_cast<uint16_t>(d.items.size()) : descriptor.num_items;

    // The points in their file layout: the raw first point of a chunk is
    // exactly this record, and the items lie in it back to back.
    std::vector<uint8_t> records;
    for (const LasBuilderPoint& p : las.points) {
        const std::vector<uint8_t> record = LasFileBuilder::encode_point(p, format, record_length);
        records.insert(records.end(), record.begin(), record.end());
    }

    // Everything of `las` but its points, which the coded data replaces.
    LasFileBuilder file(las.header.version_minor, format);
    file.header = las.header;
    file.layout_minor = las.layout_minor;
    file.user_data_in_header = las.user_data_in_header;
    file.vlrs = las.vlrs;
    file.user_data_after_header = las.user_data_after_header;
    file.evlrs = las.evlrs;
    file.header.point_data_record_length = record_length;
    // The counts are set here because the file builder would otherwise derive them from the size
    // of the coded data divided by the record length.
    file.header.number_of_point_records = las.header.number_of_point_records.value_or(point_count);
    if (!las.header.extended_number_of_point_records)
        file.header.extended_number_of_point_records = point_count;
    const std::vector<uint8_t> payload = LasFileBuilder::compression_payload(d);
    if (compression_in_evlr) {
        file.evlrs.insert(file.evlrs.begin(),
                          LasBuilderEvlr{.user_id = "zorvin encoded", .record_id = kCompressionRecordId,
                                         .description = "", .payload = payload,
                                         .record_length_after_header = std::nullopt});
    } else {
        // `file` is a copy, so the record is added without touching `las`, and build() can be
        // called again.
        file.vlrs.push_back(
            LasBuilderVlr{.user_id = "zorvin encoded", .record_id = kCompressionRecordId,
                                    .description = "", .payload = payload,
                                    .record_length_after_header = std::nullopt});
    }

    // Where the point data starts: the file without points and trailing
    // records ends exactly there.
    LasFileBuilder empty = file;
    empty.point_data = std::vector<uint8_t>();
    empty.evlrs.clear();
    empty.truncate_at.reset();
    KvrLayout layout;
    // Measured from real bytes, so a false offset_to_point_data in the header doesn't shift the
    // layout.
    layout.point_data_start = static_cast<int64_t>(empty.build().size());

    std::vector<uint32_t> counts;
    if (chunk_points) {
        counts = *chunk_points;
    } else if (d.compressor == 2 && d.chunk_size != 0 && d.chunk_size != 0xFFFFFFFF) {
        // 250 points in chunks of 100 give 100, 100 and 50.
        for (uint32_t done = 0; done < point_count; done += d.chunk_size)
            counts.push_back(std::min(d.chunk_size, point_count - done));
    } else if (point_count > 0) {
        counts.push_back(point_count);
    }

    std::vector<uint8_t> data;
    if (d.compressor == 0) {
        // Compressor 0 stores the plain records, without an offset field or chunk table.
        data = records;
    } else {
        // The table's position isn't known until the chunks are coded, so eight bytes are reserved
        // for it.
        if (d.compressor == 2) append_i64(data, 0);  // patched below
        ArithEncoder encoder;
        std::vector<std::unique_ptr<ItemEncoder>> encoders;
        for (const CompressionItem& item : d.items) {
            encoders.push_back(make_item_encoder(item, encoder));
            // Files that must fail to open may list items nothing can code,
            // as long as no point needs coding.
            if (!encoders.back() && !counts.empty()) builder_error("no encoder for an item");
        }
        std::vector<ChunkTableEntry> entries;
        size_t next_point = 0;
        for (const uint32_t count : counts) {
            if (count == 0) continue;
            // Checked before the copy below so that it can't read past the records. Chunks may
            // hold fewer points than given; the rest stay uncoded, though the default header count
            // includes them.
            if (next_point + count > point_count) builder_error("chunks hold more points than given");
            const size_t chunk_start = data.size();
            layout.chunk_starts.push_back(layout.point_data_start + static_cast<int64_t>(chunk_start));
            layout.chunk_points.push_back(count);
            const uint8_t* first = records.data() + next_point * record_length;
            data.insert(data.end(), first, first + record_length);
            // Coding starts anew for each chunk, including one with a single point, and all
            // encoders are initialised again from the raw first point, so no chunk depends on an
            // earlier one.
            encoder.start_encoding(data);
            size_t offset = 0;
            for (size_t i = 0; i < d.items.size(); ++i) {
                encoders[i]->init(first + offset);
                // The items lie back to back, so each starts where the sizes before it add up:
                // after a 20-byte item the next begins at 20.
                offset += d.items[i].size;
            }
            for (uint32_t k = 1; k < count; ++k) {
                const uint8_t* record = records.data() + (next_point + k) * record_length;
                offset = 0;
                for (size_t i = 0; i < d.items.size(); ++i) {
                    encoders[i]->write(record + offset);
                    offset += d.items[i].size;
                }
            }
            // Must come before the size is taken, since the table entry covers the raw first point
            // and all coded bytes of the chunk.
            encoder.finish_encoding();
            entries.push_back({count, static_cast<int64_t>(data.size() - chunk_start)});
            next_point += count;
        }

        if (d.compressor == 2) {
            const int64_t table_position = layout.point_data_start + static_cast<int64_t>(data.size());
            int64_t offset_value = table_position;
            if (table_mode != ChunkTableMode::none) {
                layout.table_start = table_position;
                // Without a fixed chunk size a reader can't work out the points per chunk, so the
                // table has to carry them.
                const bool with_counts = d.chunk_size == 0 || d.chunk_size == 0xFFFFFFFF;
                const std::vector<ChunkTableEntry>& written = table_entries ? *table_entries : entries;
                ChunkTableEncoder::encode(data, written, with_counts, table_version,
                                          table_count.value_or(static_cast<uint32_t>(written.size())));
                if (table_mode == ChunkTableMode::at_end) {
                    append_i64(data, table_position);
                    offset_value = -1;
                }
            } else {
                offset_value = layout.point_data_start;
            }
            // Patched last, when the position is known; table_offset overrules whatever the mode
            // chose.
            patch_i64(data, 0, table_offset.value_or(offset_value));
        }
    }

    file.point_data = std::move(data);
    // Set only now, so the cut applies to the finished file and not to the measurement above.
    file.truncate_at = truncate_at;
    layout.bytes = file.build();
    layout.descriptor = d;
    // A file cut off before the format byte is left as it is. Format 3 becomes 0x83.
    if (set_compressed_format_bit && layout.bytes.size() > LasFileBuilder::kOffsetPointDataFormat)
        layout.bytes[LasFileBuilder::kOffsetPointDataFormat] |= 0x80;
    return layout;
}

}  // namespace tavrine
