/*
 * Feeds damaged LAS files to LasFileReader and checks that it stops with the expected error, or
 * warns and still delivers the points it can. Each test builds a file in memory, alters a field or
 * cuts the bytes, and passes it to open_and_read, which opens it, reads points to the end and
 * collects what was printed to stderr. Table tests cover wrong lengths, counts, offsets and scales
 * in headers, VLRs and EVLRs. Two sweeps cut a rich file at every byte, and a last group cuts
 * single records field by field.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "lasread/las_file_reader.h"
#include "tests/lasread/in_memory_open.h"
#include "tests/support/las_file_builder.h"
#include "tests/support/little_endian_writer.h"
#include "tests/support/stderr_capture.h"

namespace tavrine {
namespace {

// The largest 32-bit value, 4294967295. As a count or an offset it reaches far beyond these small
// files.
constexpr uint32_t kHuge32 = 0xFFFFFFFFu;

// Builds a compression record of 34 fixed bytes plus 6 for each item written. num_items is only
// what the record claims, so it can differ from items_written: (3, 1) gives 40 bytes where three
// items would need 52. trailing adds filler after the last item.
std::vector<uint8_t> raw_compression_payload(uint16_t num_items, int items_written, size_t trailing = 0) {
    LittleEndianWriter w;
    w.u16(0).u16(0).u8(2).u8(1).u16(0).u32(0).u32(50000).i64(-1).i64(-1).u16(num_items);
    for (int i = 0; i < items_written; ++i) w.u16(CompressionItem::POINT10).u16(20).u16(0);
    std::vector<uint8_t> bytes = w.take();
    bytes.resize(bytes.size() + trailing, 0xCC);
    return bytes;
}

// Everything an open and a full read print, and how many points came out.
struct ReadOutcome {
    bool opened;
    int points;
    std::string messages;
};

// A failed open leaves points at 0, because no point is read then.
ReadOutcome open_and_read(const std::vector<uint8_t>& file) {
    LasFileReader reader;
    // Must exist before open runs, or the messages of the open would be lost.
    StderrCapture err;
    ReadOutcome run{reader.open(std::make_unique<ByteStreamInMemory>(file)), 0, {}};
    if (run.opened)
        while (reader.read_point()) ++run.points;
    // Taken after the last read, so the end-of-file warning that read_point prints is included
    // with those of the open.
    run.messages = err.take();
    return run;
}

// points is the number of points read after a successful open, and 0 where the open must fail.
struct MalformedCase {
    const char* name;
    std::function<void(LasFileBuilder&)> build;
    bool opens;
    int points;
    std::string messages;
};

class LasMalformedInputTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(LasMalformedInputTest, FailsCleanlyWithItsMessage) {
    const MalformedCase& c = GetParam();
    // Each case starts from a valid 1.2 file with two points of format 0, 20 bytes each, and then
    // changes it. Cases that expect two points show that the damage did not disturb the point
    // data.
    LasFileBuilder builder(2, 0);
    builder.add_point({.x = 1}).add_point({.x = 2});
    c.build(builder);
    const ReadOutcome run = open_and_read(builder.build());
    EXPECT_EQ(run.opened, c.opens);
    EXPECT_EQ(run.points, c.points);
    EXPECT_EQ(run.messages, c.messages);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Table, LasMalformedInputTest,
    testing::Values(
        MalformedCase{"vlr_length_past_the_file",
                      [](LasFileBuilder& b) {
                          // Dropping the points leaves the 3 payload bytes at the end of the file.
                          // The huge offset is needed too: with the real one the reader would
                          // shorten the record at the point block and only warn, as the next case
                          // shows.
                          b.points.clear();
                          b.add_vlr({.user_id = "x", .payload = {1, 2, 3}, .record_length_after_header = 60000});
                          b.header.offset_to_point_data = kHuge32;
                      },
                      false, 0, "ERROR: reading 60000 bytes of data into header.vlrs[0].data\n"},
        MalformedCase{"vlr_length_past_the_point_data",
                      [](LasFileBuilder& b) {
                          // The offset to the point data stays correct here, so the length is
                          // limited to the 3 bytes before the point block and both points can
                          // still be read.
                          b.add_vlr({.user_id = "x", .payload = {1, 2, 3}, .record_length_after_header = 60000});
                      },
                      true, 2,
                      "WARNING: only 3 bytes until point block when trying to read 60000 bytes into "
                      "header.vlrs[0].data\n"},
        MalformedCase{"huge_vlr_count_without_room",
                      [](LasFileBuilder& b) { b.header.number_of_variable_length_records = kHuge32; }, true, 2,
                      "WARNING: only 0 bytes until point block after reading 0 of 4294967295 vlrs. skipping "
                      "remaining vlrs ...\n"},
        MalformedCase{"huge_vlr_count_and_offset",
                      [](LasFileBuilder& b) {
                          // With the offset this large, the point block no longer bounds the VLR
                          // loop. The reader takes the one real record, and its next read, the
                          // first field of record 1, meets the end of the file.
                          b.points.clear();
                          b.add_vlr({.user_id = "x", .payload = {1}});
                          b.header.number_of_variable_length_records = kHuge32;
                          b.header.offset_to_point_data = kHuge32;
                      },
                      false, 0, "ERROR: reading header.vlrs[1].reserved\n"},
        MalformedCase{"vlr_header_cut",
                      [](LasFileBuilder& b) {
                          b.points.clear();
                          b.add_vlr({.user_id = "x"});
                          // The record header has 2 bytes of reserved and 16 of user_id, so 19
                          // bytes leave one of the two record_id bytes.
                          b.truncate_at = 227 + 19;
                      },
                      false, 0, "ERROR: reading header.vlrs[0].record_id\n"},
        MalformedCase{"huge_offset_to_point_data",
                      [](LasFileBuilder& b) { b.header.offset_to_point_data = kHuge32; }, false, 0,
                      "ERROR: reading 4294967068 bytes of data into header.user_data_after_header\n"},
        MalformedCase{"huge_header_size",
                      [](LasFileBuilder& b) {
                          // The reader asks for 65535 - 227 = 65308 bytes of user data. The offset
                          // is raised as well, because an offset below the header size is an error
                          // of its own.
                          b.header.header_size = 0xFFFF;
                          b.header.offset_to_point_data = kHuge32;
                      },
                      false, 0, "ERROR: reading 65308 bytes of data into header.user_data_in_header\n"},
        MalformedCase{"huge_point_count", [](LasFileBuilder& b) { b.header.number_of_point_records = kHuge32; },
                      true, 2, "WARNING: end-of-file after 2 of 4294967295 points\n"},
        MalformedCase{"zero_record_length", [](LasFileBuilder& b) { b.header.point_data_record_length = 0; }, true,
                      2, "WARNING: point size 0 too small by 20 bytes for point type 0. assuming point_size of 20\n"},
        MalformedCase{"zero_scale_factors",
                      [](LasFileBuilder& b) {
                          // Scale factors do not take part in reading the records, so zero brings
                          // one warning per axis and both points still come out.
                          b.header.x_scale_factor = b.header.y_scale_factor = b.header.z_scale_factor = 0;
                      },
                      true, 2,
                      "WARNING: x scale factor is zero.\nWARNING: y scale factor is zero.\nWARNING: z scale factor "
                      "is zero.\n"},
        MalformedCase{"nan_scale_factors",
                      [](LasFileBuilder& b) {
                          b.header.x_scale_factor = b.header.y_scale_factor = b.header.z_scale_factor = kNaN;
                      },
                      true, 2,
                      "WARNING: x scale factor is not a finite number.\nWARNING: y scale factor is not a finite "
                      "number.\nWARNING: z scale factor is not a finite number.\n"},
        MalformedCase{"infinite_scale_factors",
                      [](LasFileBuilder& b) {
                          // Both signs of infinity are covered. The y scale stays finite, and the
                          // expected text has no line for it.
                          b.header.x_scale_factor = std::numeric_limits<double>::infinity();
                          b.header.z_scale_factor = -std::numeric_limits<double>::infinity();
                      },
                      true, 2,
                      "WARNING: x scale factor is not a finite number.\nWARNING: z scale factor is not a finite "
                      "number.\n"},
        MalformedCase{"point_format_11", [](LasFileBuilder& b) { b.header.point_data_format = 11; }, false, 0,
                      "ERROR: unknown point type 11 with point size 0\n"},
        MalformedCase{"bits_6_and_7_without_compression",
                      [](LasFileBuilder& b) { b.header.point_data_format = 0xC1; }, false, 0,
                      "ERROR: this file was compressed with an experimental version of zorvin\n"
                      "ERROR: contact the maintainers of this program for support\n"},
        MalformedCase{"compression_payload_cut_in_the_fields",
                      [](LasFileBuilder& b) {
                          b.add_vlr({.user_id = "zorvin encoded", .payload = raw_compression_payload(1, 1)});
                          // The fields before options take 8 bytes, so 10 bytes end in the middle
                          // of its 4.
                          b.vlrs.back().payload.resize(10);
                      },
                      false, 0, "ERROR: reading options 0\n"},
        MalformedCase{"compression_payload_short_of_its_items",
                      [](LasFileBuilder& b) {
                          // Item 0 is complete and the payload ends where item 1 should start. The
                          // points follow in the file, but the read must stop at the end of the
                          // payload and not take their bytes for items.
                          b.add_vlr({.user_id = "zorvin encoded", .payload = raw_compression_payload(3, 1)});
                      },
                      false, 0, "ERROR: reading type 0 of item 1\n"},
        MalformedCase{"compression_payload_longer_than_its_items",
                      [](LasFileBuilder& b) {
                          // The 30 filler bytes belong to the record and have to be skipped.
                          // Otherwise the reader would take them for the header of the next VLR,
                          // which is there to show that the position is right again.
                          b.add_vlr({.user_id = "zorvin encoded", .payload = raw_compression_payload(1, 1, 30)});
                          b.add_vlr({.user_id = "after", .payload = {5}});
                      },
                      true, 2, ""},
        MalformedCase{"compression_length_past_the_point_data",
                      [](LasFileBuilder& b) {
                          // The record claims 100 bytes but only 34 + 6 = 40 lie before the
                          // points. The length is cut to 40, which still holds the whole item, so
                          // the open succeeds with a warning.
                          b.add_vlr({.user_id = "zorvin encoded", .payload = raw_compression_payload(1, 1),
                                     .record_length_after_header = 100});
                      },
                      true, 2,
                      "WARNING: only 40 bytes until point block when trying to read 100 bytes into "
                      "header.vlrs[0].data\n"},
        MalformedCase{"tiling_record_cut",
                      [](LasFileBuilder& b) {
                          b.points.clear();
                          b.add_vlr({.user_id = "Vellorin", .record_id = 10, .payload = std::vector<uint8_t>(28, 1)});
                          // 54 is the size of a VLR header. The 20 bytes after it hold five 4-byte
                          // fields, level to max_x, so the read of min_y finds nothing.
                          b.truncate_at = 227 + 54 + 20;
                      },
                      false, 0, "ERROR: reading vlr_lastiling->min_y 0\n"},
        MalformedCase{"original_record_cut",
                      [](LasFileBuilder& b) {
                          b.points.clear();
                          b.add_vlr({.user_id = "Vellorin", .record_id = 20, .payload = std::vector<uint8_t>(176, 1)});
                          // After the VLR header come the 8-byte point total, three whole
                          // by-return counts and 5 of the 8 bytes of the fourth, which has index
                          // 3.
                          b.truncate_at = 227 + 54 + 8 + 3 * 8 + 5;
                      },
                      false, 0, "ERROR: reading vlr_lasoriginal->number_of_points_by_return[3] 0\n"}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

struct MalformedEvlrCase {
    const char* name;
    std::function<void(LasFileBuilder&)> build;
    std::string messages;
};

class LasMalformedEvlrTest : public testing::TestWithParam<MalformedEvlrCase> {};

// Here the record under test lies after the point data, so no point block limits its length. The
// expected result is a failed open, even though the one point itself is intact.
TEST_P(LasMalformedEvlrTest, FailsTheOpenWithoutAHugeAllocation) {
    const MalformedEvlrCase& c = GetParam();
    LasFileBuilder builder(4, 0);
    builder.add_point({.x = 1});
    builder.add_evlr({.user_id = "x", .payload = {1, 2, 3, 4}});
    c.build(builder);
    const ReadOutcome run = open_and_read(builder.build());
    EXPECT_FALSE(run.opened);
    EXPECT_EQ(run.messages, c.messages);
}

// The length of an EVLR is 8 bytes wide, but the data read uses its low 32 bits: 2^40 + 16 is
// reported as 16 bytes, which still runs past the 4 of the payload. In header_cut, 375 + 20
// reaches the record, and 25 more bytes leave 5 of the 8 length bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, LasMalformedEvlrTest,
    testing::Values(
        MalformedEvlrCase{"huge_length",
                          [](LasFileBuilder& b) { b.evlrs[0].record_length_after_header = 0xFFFFFFF0u; },
                          "ERROR: reading 4294967280 bytes of data into header.evlrs[0].data\n"},
        MalformedEvlrCase{"length_whose_low_bits_overrun",
                          [](LasFileBuilder& b) { b.evlrs[0].record_length_after_header = (1ull << 40) + 16; },
                          "ERROR: reading 16 bytes of data into header.evlrs[0].data\n"},
        MalformedEvlrCase{"huge_count",
                          [](LasFileBuilder& b) { b.header.number_of_extended_variable_length_records = kHuge32; },
                          "ERROR: reading header.evlrs[1].reserved\n"},
        MalformedEvlrCase{"start_past_the_end",
                          [](LasFileBuilder& b) {
                              // The start lies far beyond the file, so the very first field of the
                              // record cannot be read.
                              b.header.start_of_first_extended_variable_length_record = 1ull << 62;
                          },
                          "ERROR: reading header.evlrs[0].reserved\n"},
        MalformedEvlrCase{"header_cut",
                          [](LasFileBuilder& b) { b.truncate_at = 375 + 20 + 25; },
                          "ERROR: reading header.evlrs[0].record_length_after_header\n"},
        MalformedEvlrCase{"compression_record_cut",
                          [](LasFileBuilder& b) {
                              // The default record is removed so that the new one starts right
                              // after the point, at 375 + 20.
                              b.evlrs.clear();
                              b.add_evlr({.user_id = "zorvin encoded", .payload = raw_compression_payload(2, 2)});
                              // An EVLR header takes 60 bytes, 6 more than a VLR header because of
                              // its wider length. Then come 34 fixed bytes, the 6 of item 0, and
                              // the type and size of item 1, so its version is the first read to
                              // fail.
                              b.truncate_at = 375 + 20 + 60 + 34 + 6 + 4;
                          },
                          "ERROR: reading version 0 of item 1\n"}),
    [](const testing::TestParamInfo<MalformedEvlrCase>& info) { return std::string(info.param.name); });

// A file that carries a bit of everything the parser reads.
LasFileBuilder everything(uint8_t version_minor, uint8_t format) {
    LasFileBuilder b(version_minor, format);
    b.user_data_in_header = {1, 2, 3};
    b.add_vlr({.user_id = "LASF_Projection", .record_id = 34735,
               .payload = {1, 0, 1, 0, 0, 0, 1, 0, 0, 4, 0, 0, 1, 0, 1, 0}});
    b.add_vlr({.user_id = "LASF_Projection", .record_id = 34736, .payload = std::vector<uint8_t>(16, 0x40)});
    b.add_vlr({.user_id = "LASF_Spec", .record_id = 0, .payload = std::vector<uint8_t>(64, 0x41)});
    b.add_vlr({.user_id = "LASF_Spec", .record_id = 4, .payload = std::vector<uint8_t>(192, 0)});
    b.add_vlr({.user_id = "LASF_Spec", .record_id = 101, .payload = std::vector<uint8_t>(26, 2)});
    b.add_vlr({.user_id = "Vellorin", .record_id = 10, .payload = std::vector<uint8_t>(28, 3)});
    b.add_vlr({.user_id = "Vellorin", .record_id = 20, .payload = std::vector<uint8_t>(176, 4)});
    b.add_vlr({.user_id = "zorvin encoded", .payload = raw_compression_payload(1, 1)});
    b.add_vlr({.user_id = "Vellorin", .record_id = 2001, .payload = {5, 6}});
    b.user_data_after_header = {7, 8, 9, 10};
    // Both sweeps rely on exactly three points, the first for its expected count and the second to
    // find where the point data starts.
    for (int i = 0; i < 3; ++i) b.add_point({.x = i});
    return b;
}

TEST(LasTruncationSweepTest, EveryPrefixOfAFileWithExtendedRecordsFailsTheOpen) {
    LasFileBuilder b = everything(4, 0);
    b.add_evlr({.user_id = "LASF_Projection", .record_id = 34737, .payload = {'a', 0}});
    b.add_evlr({.user_id = "zorvin encoded", .payload = raw_compression_payload(1, 1)});
    b.add_evlr({.user_id = "Vellorin", .record_id = 10, .payload = std::vector<uint8_t>(28, 3)});
    const std::vector<uint8_t> file = b.build();
    // The uncut file must open without a message. This shows that the failures in the loop come
    // from the cut and not from the records.
    const ReadOutcome whole = open_and_read(file);
    ASSERT_TRUE(whole.opened);
    EXPECT_EQ(whole.points, 3);
    EXPECT_EQ(whole.messages, "");
    // The extended records come last, so every cut damages one of them.
    for (size_t cut = 0; cut < file.size(); ++cut) {
        const std::vector<uint8_t> prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
        const ReadOutcome run = open_and_read(prefix);
        EXPECT_FALSE(run.opened) << cut;
        // The wording depends on where the cut falls, so only the start is compared. rfind with
        // position 0 matches at the front alone, so no warning may come before the error.
        EXPECT_EQ(run.messages.rfind("ERROR: ", 0), 0u) << cut << ": " << run.messages;
    }
}

TEST(LasTruncationSweepTest, EveryPrefixEndsInAnErrorOrFewerPoints) {
    const std::vector<uint8_t> file = everything(2, 0).build();
    const size_t point_size = 20;  // the compression record lists one POINT10 item
    // Without extended records the points are the last thing in the file, 3 * 20 = 60 bytes
    // counted back from its end.
    const size_t point_start = file.size() - 3 * point_size;
    for (size_t cut = 0; cut < file.size(); ++cut) {
        const std::vector<uint8_t> prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
        const ReadOutcome run = open_and_read(prefix);
        // A cut exactly at point_start belongs to the other branch: everything the open needs is
        // there, and the read then reports 0 of 3 points.
        if (cut < point_start) {
            EXPECT_FALSE(run.opened) << cut;
            EXPECT_EQ(run.messages.rfind("ERROR: ", 0), 0u) << cut << ": " << run.messages;
        } else {
            // Integer division drops a partly cut point: 25 bytes of point data give 25 / 20 = 1.
            // As cut stays below the file size, the result is at most 2 and the warning is always
            // due.
            const int whole_points = static_cast<int>((cut - point_start) / point_size);
            EXPECT_TRUE(run.opened) << cut;
            EXPECT_EQ(run.points, whole_points) << cut;
            EXPECT_EQ(run.messages, "WARNING: end-of-file after " + std::to_string(whole_points) + " of 3 points\n")
                << cut;
        }
    }
}

}  // namespace
}  // namespace tavrine

namespace tavrine {
namespace {

// Width and whole error message of one read. The lists built from it must be in file order, since
// offsets are found by adding widths.
struct RecordField {
    uint32_t width;
    std::string message;
};

// record_start is the file offset of the first entry in fields, and the entries have to follow
// each other without gaps.
struct RecordCutCase {
    const char* name;
    std::function<LasFileBuilder()> build;
    size_t record_start;
    std::vector<RecordField> fields;
};

class LasRecordFieldCutTest : public testing::TestWithParam<RecordCutCase> {};

TEST_P(LasRecordFieldCutTest, ACutInsideEachFieldNamesIt) {
    const RecordCutCase& c = GetParam();
    // The file is built whole and cut afterwards, so its header still gives the offsets and
    // lengths of the full file. The reader therefore meets the end of the data and does not
    // shorten the record at the point block.
    const std::vector<uint8_t> file = c.build().build();
    size_t offset = c.record_start;
    for (const RecordField& field : c.fields) {
        // One cut leaves nothing of the field, the other all but its last byte. For one-byte
        // fields the two are equal.
        for (size_t cut : {offset, offset + field.width - 1}) {
            const std::vector<uint8_t> prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
            const ReadOutcome run = open_and_read(prefix);
            EXPECT_FALSE(run.opened) << cut;
            EXPECT_EQ(run.messages, field.message) << "cut at " << cut;
        }
        offset += field.width;
    }
}

// Minor version 2 and no user data in the header put this single VLR at byte 227, which the cases
// below use as a fixed start.
LasFileBuilder with_vlr(LasBuilderVlr vlr) {
    LasFileBuilder b(2, 0);
    b.add_vlr(std::move(vlr));
    return b;
}

// list is "vlrs" or "evlrs", and length_width is 2 or 8 to match, giving a header of 54 or 60
// bytes. The index is fixed at 0, so this fits only the first record of a file.
std::vector<RecordField> record_header_fields(const std::string& list, uint32_t length_width) {
    std::vector<RecordField> fields;
    const std::pair<const char*, uint32_t> layout[] = {{"reserved", 2}, {"user_id", 16}, {"record_id", 2},
                                                        {"record_length_after_header", length_width},
                                                        {"description", 32}};
    for (auto [name, width] : layout) fields.push_back({width, "ERROR: reading header." + list + "[0]." + name + "\n"});
    return fields;
}

// Seven fields of 4 bytes add up to the 28-byte payload of its case.
std::vector<RecordField> tiling_fields() {
    std::vector<RecordField> fields;
    for (const char* name : {"level", "level_index", "implicit_levels", "min_x", "max_x", "min_y", "max_y"})
        fields.push_back({4, std::string("ERROR: reading vlr_lastiling->") + name + " 0\n"});
    return fields;
}

// One total, 15 counts and 6 bounds make 22 fields of 8 bytes, the 176 bytes of the payload in its
// case.
std::vector<RecordField> original_fields() {
    std::vector<RecordField> fields{{8, "ERROR: reading vlr_lasoriginal->number_of_point_records 0\n"}};
    for (int i = 0; i < 15; ++i)
        fields.push_back({8, "ERROR: reading vlr_lasoriginal->number_of_points_by_return[" + std::to_string(i) + "] 0\n"});
    for (const char* name : {"min_x", "max_x", "min_y", "max_y", "min_z", "max_z"})
        fields.push_back({8, std::string("ERROR: reading vlr_lasoriginal->") + name + " 0\n"});
    return fields;
}

// The numbers are the values a new descriptor holds before the field is read.
const std::vector<RecordField> kCompressionFields = {
    {2, "ERROR: reading compressor 2\n"},      {2, "ERROR: reading coder 0\n"},
    {1, "ERROR: reading version_major 2\n"},   {1, "ERROR: reading version_minor 1\n"},
    {2, "ERROR: reading version_revision 0\n"}, {4, "ERROR: reading options 0\n"},
    {4, "ERROR: reading chunk_size 50000\n"},  {8, "ERROR: reading num_points -1\n"},
    {8, "ERROR: reading num_bytes -1\n"},      {2, "ERROR: reading num_items 0\n"},
    {2, "ERROR: reading type 0 of item 0\n"},  {2, "ERROR: reading size 0 of item 0\n"},
    {2, "ERROR: reading version 0 of item 0\n"}};

// 227 is where the header of the first VLR starts, and 227 + 54 = 281 is the first byte of its
// payload. The header cases therefore start at the record, the others behind its header.
INSTANTIATE_TEST_SUITE_P(
    Records, LasRecordFieldCutTest,
    testing::Values(
        RecordCutCase{"vlr_header", [] { return with_vlr({.user_id = "x", .payload = {1}}); }, 227,
                      record_header_fields("vlrs", 2)},
        RecordCutCase{"evlr_header",
                      [] {
                          // No point is added, so the EVLR follows the 375-byte header directly.
                          LasFileBuilder b(4, 0);
                          b.add_evlr({.user_id = "x", .payload = {1}});
                          return b;
                      },
                      375, record_header_fields("evlrs", 8)},
        RecordCutCase{"tiling_record",
                      [] { return with_vlr({.user_id = "Vellorin", .record_id = 10, .payload = std::vector<uint8_t>(28)}); },
                      227 + 54, tiling_fields()},
        RecordCutCase{"original_record",
                      [] { return with_vlr({.user_id = "Vellorin", .record_id = 20, .payload = std::vector<uint8_t>(176)}); },
                      227 + 54, original_fields()},
        RecordCutCase{"compression_record",
                      [] { return with_vlr({.user_id = "zorvin encoded", .payload = raw_compression_payload(1, 1)}); },
                      227 + 54, kCompressionFields}),
    [](const testing::TestParamInfo<RecordCutCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrine
