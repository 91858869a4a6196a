// Writes the seed corpora of the fuzz targets into OUT/<target>/: valid LAS
// files of every point format and version, KVR files of every item version
// and chunk layout, and coded item streams from the test encoders.
//
// Usage: make_seeds OUT
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/arith_encoder.h"
#include "tests/support/byte_encoder_v1.h"
#include "tests/support/byte_encoder_v2.h"
#include "tests/support/gps_time11_encoder_v1.h"
#include "tests/support/gps_time11_encoder_v2.h"
#include "tests/support/integer_compressor.h"
#include "tests/support/item_round_trip.h"
#include "tests/support/kvr_file_builder.h"
#include "tests/support/las_file_builder.h"
#include "tests/support/point10_encoder_v1.h"
#include "tests/support/point10_encoder_v2.h"
#include "tests/support/rgb12_encoder_v1.h"
#include "tests/support/rgb12_encoder_v2.h"
#include "tests/support/wave_packet13_encoder_v1.h"

namespace tavrine {
namespace {

namespace fs = std::filesystem;

// Creates the folder with its parents, and a folder that already exists is no error, so callers
// need no setup step. A file of the same name is replaced, so a second run into the same OUT
// refreshes the seeds instead of appending to them.
void save(const fs::path& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Builds a fixed-size text field: shorter text is followed by zeros, longer text is cut at size
// and then has no terminator. "WGS 84|" has 7 characters, so a size of 8 leaves one closing zero.
std::vector<uint8_t> text_bytes(std::string_view text, size_t size) {
    std::vector<uint8_t> bytes(size, 0);
    std::memcpy(bytes.data(), text.data(), std::min(text.size(), size));
    return bytes;
}

// One extra-bytes descriptor of an unsigned char attribute with scale 0.5.
std::vector<uint8_t> extra_bytes_record() {
    // The LAS specification fixes a descriptor at 192 bytes; the fields not set below stay zero.
    std::vector<uint8_t> payload(192, 0);
    payload[2] = 1;             // data type: unsigned char
    payload[3] = 0x08;          // scale present
    std::memcpy(payload.data() + 4, "amplitude", 9);
    const double scale = 0.5;
    // After the first 4 bytes come the 32-byte name, 4 unused bytes and three 24-byte fields
    // (no-data, minimum, maximum), which puts the scale at 4 + 32 + 4 + 72 = 112. Only the first
    // of its three doubles is filled.
    std::memcpy(payload.data() + 4 + 32 + 4 + 24 * 3, &scale, 8);
    return payload;
}

std::vector<uint8_t> las_file(uint8_t minor, uint8_t format, bool records) {
    LasFileBuilder b(minor, format);
    // With records, each point carries one extra byte, the unsigned char that extra_bytes_record()
    // describes; change the two together, or the descriptor no longer fits the point record. The
    // middle argument differs for each version and format: minor 1 with format 3 gives 13.
    b.points = KvrFileBuilder::walk_points(6, 10 * minor + format, records ? 1 : 0);
    if (records) {
        b.add_vlr({.user_id = "LASF_Spec", .record_id = 4, .payload = extra_bytes_record()});
        std::vector<uint8_t> pts = text_bytes("", 32);
        std::memcpy(pts.data() + 16, "xyziRGB", 7);
        b.add_vlr({.user_id = "Vellorin", .record_id = 2000, .payload = pts});
        b.add_vlr({.user_id = "Vellorin", .record_id = 2001, .payload = std::vector<uint8_t>(272, 0)});
        b.add_vlr({.user_id = "LASF_Projection", .record_id = 34737, .payload = text_bytes("WGS 84|", 8)});
        b.add_vlr({.user_id = "Vellorin", .record_id = 10, .payload = std::vector<uint8_t>(28, 0)});
        // Extended records came with LAS 1.4; the headers before it have no field that leads to
        // them.
        if (minor >= 4) b.add_evlr({.user_id = "LASF_Spec", .record_id = 100, .payload = std::vector<uint8_t>(26, 0)});
    }
    return b.build();
}

// The name becomes the seed's file name, so it must be unique, or one case would overwrite another
// in the same folder.
struct KvrCase {
    std::string name;
    KvrLayout layout;
};

// Six formats, two item versions and six variants give 72 cases, and the one after the loops makes
// 73.
std::vector<KvrCase> kvr_files() {
    std::vector<KvrCase> cases;
    for (uint8_t format = 0; format <= 5; ++format) {
        for (uint16_t version = 1; version <= 2; ++version) {
            const std::string base = "kvr_f" + std::to_string(format) + "_v" + std::to_string(version);
            // The defaults are set first and adjust runs last before build(), so a variant states
            // only what differs and can override the chunk size. It captures by reference and is
            // called only within the same loop pass.
            auto make = [&](auto&& adjust, const std::string& what) {
                KvrFileBuilder b(format, version);
                // Odd formats get 2 extra bytes per point, even ones none, so both record shapes
                // occur without doubling the number of cases.
                b.las.points = KvrFileBuilder::walk_points(24, format * 7 + version, format % 2 ? 2 : 0);
                // 24 points in chunks of 10 make chunks of 10, 10 and 4, so the last one is partly
                // filled.
                b.descriptor.chunk_size = 10;
                adjust(b);
                cases.push_back({base + "_" + what, b.build()});
            };
            make([](KvrFileBuilder&) {}, "chunked");
            make([](KvrFileBuilder& b) { b.descriptor.compressor = 1; }, "one_chunk");
            make([](KvrFileBuilder& b) {
                b.descriptor.chunk_size = 0xFFFFFFFF;
                // The sizes must cover the 24 points made above: 5 + 12 + 7 = 24.
                b.chunk_points = std::vector<uint32_t>{5, 12, 7};
            }, "varying");
            make([](KvrFileBuilder& b) { b.table_mode = ChunkTableMode::at_end; }, "table_at_end");
            make([](KvrFileBuilder& b) { b.table_mode = ChunkTableMode::none; }, "no_table");
            make([](KvrFileBuilder& b) { b.table_version = 7; }, "table_version7");
        }
    }
    KvrFileBuilder evlr(1, 2, 4);
    evlr.las.points = KvrFileBuilder::walk_points(24, 99);
    evlr.descriptor.chunk_size = 10;
    evlr.compression_in_evlr = true;
    cases.push_back({"kvr_f1_v2_evlr", evlr.build()});
    return cases;
}

// Lays out the input that the write_text target splits again: length byte, parse string, separator
// byte, file. The length has a single byte, so the parse string may have at most 255 characters.
// For "xyziRGBt" byte 0 is 8, the separator is byte 9 and the file starts at byte 10.
std::vector<uint8_t> prefixed(std::string_view parse_string, uint8_t separator, const std::vector<uint8_t>& file) {
    // Sized up front and filled by copying: g++ 12 warns falsely (-Warray-bounds)
    // on inserting into a vector that inlining made small and known.
    std::vector<uint8_t> out(1 + parse_string.size() + 1 + file.size());
    out[0] = static_cast<uint8_t>(parse_string.size());
    std::copy(parse_string.begin(), parse_string.end(), out.begin() + 1);
    out[1 + parse_string.size()] = separator;
    std::copy(file.begin(), file.end(), out.begin() + 2 + static_cast<std::ptrdiff_t>(parse_string.size()));
    return out;
}

// Item seeds: kind byte, parameter byte, raw first item, coded items.
template <typename Encoder>
void save_item_seed(const fs::path& dir, const std::string& name, uint8_t kind, uint8_t parameter,
                    const std::vector<uint8_t>& items, size_t item_size, Encoder&& make) {
    ArithEncoder arith;
    auto encoder = make(arith);
    // The chunk length is one more than the 500 items the fuzzer decodes per chunk, because the
    // first item of a chunk is stored raw. The 200 items passed by item_seeds() stay within one
    // chunk.
    const CodedChunks coded = encode_item_chunks(items, item_size, 501, encoder, arith);
    std::vector<uint8_t> seed = {kind, parameter};
    // The fuzzer hands these bytes to the decoder's init() and starts the coded stream right
    // behind them, so exactly item_size bytes must stand here.
    seed.insert(seed.end(), items.begin(), items.begin() + static_cast<std::ptrdiff_t>(item_size));
    seed.insert(seed.end(), coded.bytes.begin(), coded.bytes.end());
    save(dir, name, seed);
}

void item_seeds(const fs::path& dir) {
    // Format 5 records hold every item type: POINT10, GPSTIME11, RGB12,
    // WAVEPACKET13 at 0, 20, 28 and 34; then 4 extra bytes.
    const auto points = KvrFileBuilder::walk_points(200, 5, 4);
    // Cuts the same byte range out of every record and joins the pieces, giving one item type's
    // values in point order, as the item encoders take them.
    auto slice = [&](size_t start, size_t size) {
        std::vector<uint8_t> items;
        for (const auto& p : points) {
            const auto record = LasFileBuilder::encode_point(p, 5, 67);
            items.insert(items.end(), record.begin() + static_cast<std::ptrdiff_t>(start),
                         record.begin() + static_cast<std::ptrdiff_t>(start + size));
        }
        return items;
    };
    const auto p10 = slice(0, 20), gps = slice(20, 8), rgb = slice(28, 6), wave = slice(34, 29),
               extra = slice(63, 4);
    // The kind numbers 0 to 8 are positions in kKinds of the item decoder fuzzer; reordering that
    // table means renumbering these seeds.
    save_item_seed(dir, "point10_v1", 0, 0, p10, 20, [](ArithEncoder& a) { return Point10EncoderV1(a); });
    save_item_seed(dir, "point10_v2", 1, 0, p10, 20, [](ArithEncoder& a) { return Point10EncoderV2(a); });
    save_item_seed(dir, "gps_time11_v1", 2, 0, gps, 8, [](ArithEncoder& a) { return GpsTime11EncoderV1(a); });
    save_item_seed(dir, "gps_time11_v2", 3, 0, gps, 8, [](ArithEncoder& a) { return GpsTime11EncoderV2(a); });
    save_item_seed(dir, "rgb12_v1", 4, 0, rgb, 6, [](ArithEncoder& a) { return Rgb12EncoderV1(a); });
    save_item_seed(dir, "rgb12_v2", 5, 0, rgb, 6, [](ArithEncoder& a) { return Rgb12EncoderV2(a); });
    save_item_seed(dir, "wave_packet13_v1", 6, 0, wave, 29, [](ArithEncoder& a) { return WavePacket13EncoderV1(a); });
    // Here the parameter sets the item size: the fuzzer computes 1 + 3 % 40 = 4, the number of
    // extra bytes. The other kinds have fixed sizes and ignore it.
    save_item_seed(dir, "byte_v1", 7, 3, extra, 4, [](ArithEncoder& a) { return ByteEncoderV1(a, 4); });
    save_item_seed(dir, "byte_v2", 8, 3, extra, 4, [](ArithEncoder& a) { return ByteEncoderV2(a, 4); });

    // The integer decompressor: 32 bits, 2 contexts, 8 modelled bits, a walk.
    ArithEncoder arith;
    IntegerCompressor ic(arith, 32, 2, 8);
    std::vector<uint8_t> coded;
    ic.init_encoding();
    arith.start_encoding(coded);
    int32_t value = 1000;
    for (int n = 0; n < 500; ++n) {
        // The steps run from -40 to +38 and repeat every 7 values, so corrections of both signs
        // are coded.
        const int32_t next = value + (n % 7) * 13 - 40;
        // The previous value is the prediction and the contexts alternate, just as the fuzzer's
        // decoding loop does it; otherwise the decoded values would drift from the coded ones.
        ic.compress(value, next, static_cast<uint32_t>(n) % 2);
        value = next;
    }
    arith.finish_encoding();
    // Kind 9 is one past the table and selects the integer decompressor. The fuzzer adds 1 to each
    // parameter: 31 gives 32 bits, 1 gives 2 contexts, 7 gives 8 modelled bits. The last four
    // bytes are the first prediction, 0x03E8 = 1000, little-endian. All must match the compressor
    // and starting value above.
    std::vector<uint8_t> seed = {9, 31, 1, 7, 0xE8, 0x03, 0, 0};
    seed.insert(seed.end(), coded.begin(), coded.end());
    save(dir, "integer_32bit", seed);
}

// Chunk table seeds: layout byte, chunk size, seek target, then the point
// data of a KVR file with its table offset made relative to the point data.
void chunk_table_seeds(const fs::path& dir) {
    for (uint8_t format = 0; format <= 5; ++format) {
        for (uint16_t version = 1; version <= 2; ++version) {
            for (bool varying : {false, true}) {
                KvrFileBuilder b(format, version);
                b.las.points = KvrFileBuilder::walk_points(30, format + 3u * version);
                b.descriptor.chunk_size = varying ? 0xFFFFFFFF : 8;
                // 4 + 11 + 9 + 6 covers the 30 points; the fixed layout splits them into 8, 8, 8
                // and 6.
                if (varying) b.chunk_points = std::vector<uint32_t>{4, 11, 9, 6};
                const KvrLayout kvr = b.build();
                const size_t start = static_cast<size_t>(kvr.point_data_start);
                std::vector<uint8_t> stream(kvr.bytes.begin() + static_cast<std::ptrdiff_t>(start), kvr.bytes.end());
                int64_t offset = kvr.table_start - kvr.point_data_start;
                // The point data opens with the 8-byte chunk table offset. The seed drops
                // everything before the point data, so the offset is counted from there: with
                // point data at 1000 and the table at 1500 it becomes 500.
                std::memcpy(stream.data(), &offset, 8);
                const uint8_t layout = static_cast<uint8_t>(format | (version == 2 ? 0x08 : 0));
                const uint32_t chunk_size = b.descriptor.chunk_size;
                // Counted from 0, point 17 lies inside the third chunk in both layouts (16 to 23
                // fixed, 15 to 23 varying), so reaching it takes more than jumping to a chunk
                // start.
                const uint32_t seek_target = 17;
                std::vector<uint8_t> seed = {layout};
                seed.insert(seed.end(), reinterpret_cast<const uint8_t*>(&chunk_size),
                            reinterpret_cast<const uint8_t*>(&chunk_size) + 4);
                seed.insert(seed.end(), reinterpret_cast<const uint8_t*>(&seek_target),
                            reinterpret_cast<const uint8_t*>(&seek_target) + 4);
                seed.insert(seed.end(), stream.begin(), stream.end());
                // Built by appending: g++ 12 warns falsely (-Wrestrict) on "literal" + std::string.
                std::string name = "f";
                name += std::to_string(format);
                name += "_v";
                name += std::to_string(version);
                name += varying ? "_varying" : "_fixed";
                save(dir, name, seed);
            }
        }
    }
}

}  // namespace
}  // namespace tavrine

int main(int argc, char** argv) {
    using namespace tavrine;
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds OUT\n");
        return 2;
    }
    const fs::path out(argv[1]);
    // Indexed by the minor version, so a further version needs an entry here as well as a higher
    // loop limit. Point formats 6 to 10 came with LAS 1.4.
    const uint8_t max_format[] = {5, 5, 5, 5, 10};
    for (uint8_t minor = 0; minor <= 4; ++minor) {
        for (uint8_t format = 0; format <= max_format[minor]; ++format) {
            for (bool records : {false, true}) {
                // Built by appending: g++ 12 warns falsely (-Wrestrict) on "literal" + std::string.
                std::string name = "las_1";
                name += std::to_string(minor);
                name += "_f";
                name += std::to_string(format);
                if (records) name += "_records";
                const std::vector<uint8_t> file = las_file(minor, format, records);
                save(out / "read_points", name, file);
                save(out / "parallel_conversion", name, file);
                save(out / "write_text", name, prefixed("", 0, file));
                // Limited to files with records, since only those have the extra byte and its
                // descriptor. Separator byte 2 selects "tab" in the fuzzer's list.
                if (records) save(out / "write_text", name + "_attr", prefixed("xyzitRGB0", 2, file));
            }
        }
    }
    for (const KvrCase& c : kvr_files()) {
        save(out / "read_points", c.name, c.layout.bytes);
        save(out / "parallel_conversion", c.name, c.layout.bytes);
        // Separator byte 0 makes the fuzzer pass no separator and leaves both option bits clear.
        save(out / "write_text", c.name, prefixed("xyziRGBt", 0, c.layout.bytes));
    }
    item_seeds(out / "item_decoder");
    chunk_table_seeds(out / "chunk_table");
    return 0;
}
